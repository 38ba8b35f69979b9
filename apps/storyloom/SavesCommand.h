#pragma once
// `storyloom saves list|show|check DB [PROFILE]`: what a save file holds, read without changing it.
//   list   every profile of the index with its save date and its number of records
//   show   the records of one profile, as pretty JSON
//   check  the file's integrity, every record parses, every key a key list names exists; every
//          problem on its own line, naming the record
// The file's schema version heads each output.

#include <optional>
#include <ostream>
#include <string>

namespace Runner {

/// Runs one saves action and gives the exit status: 0 done (check: no problems), 1 check found
/// problems, 2 the file cannot be opened or the arguments are wrong (message on `err`).
int Saves(const std::string& action, const std::string& db, std::optional<int> profile, std::ostream& out,
          std::ostream& err);

}  // namespace Runner
