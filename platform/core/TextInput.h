#pragma once
/// Text that comes from outside (scene, asset and input files): reading a file safely, and checks
/// on JSON text made before a JSON library builds a document from it, so that a hostile file gets
/// a message with a line instead of a deep document or the library's own wording. Plain text
/// scanning: no JSON library here.
///
///   std::string text, error;
///   if (!ReadTextFile(path, text, error, kLimit)) return Fail(path + ": the file " + error);
///   if (auto deep = FindJsonNestingBeyond(text, kMaxJsonDepth))
///       return Fail(path + ": " + DescribeTextPosition(text, *deep) + ": ...");

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

/// What a path names, checked before a file from outside is read: only regular files are read
/// (devices and FIFOs could block or never end).
enum class PathKind { Missing, Folder, NotRegular, RegularFile };
PathKind KindOfPath(const std::filesystem::path& path);

/// Reads a whole regular file of at most `maxBytes` into `out`. False with the reason in `error`,
/// worded to follow the file's name: "does not exist", "is a folder, not a file", "is not a
/// regular file" (devices and FIFOs, which could block or never end), "is too large (...)",
/// "cannot be opened".
bool ReadTextFile(const std::filesystem::path& path, std::string& out, std::string& error,
                  uintmax_t maxBytes);

/// How deep arrays and objects may nest in the files the engine reads (scene, asset and input
/// files). Deeper documents are refused before they are built.
inline constexpr size_t kMaxJsonDepth = 2000;

/// The offset of the first '[' or '{' (outside strings) that opens a level deeper than
/// `maxDepth`, or nothing when the text stays within it. Linear, no recursion.
std::optional<size_t> FindJsonNestingBeyond(std::string_view text, size_t maxDepth);

/// The offset and text of the first number (outside strings) too large for a double (1e400),
/// or nothing.
struct JsonNumberAt {
    size_t offset = 0;
    std::string text;
};
std::optional<JsonNumberAt> FindJsonNumberOverflow(std::string_view text);

/// "line L, column C" of a byte offset (both from 1, columns in bytes).
std::string DescribeTextPosition(std::string_view text, size_t offset);

}  // namespace Engine
