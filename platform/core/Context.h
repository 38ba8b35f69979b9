#pragma once
/// What "current" means to code that has no World at hand (a Ref resolving, a log line, a number
/// formatted without a culture): the object table, the logger and the culture of the current
/// World. Each World owns one Context. The current Context is the one made last among those still
/// alive, else the process default (a table, a logger and no World), so it is never a freed one,
/// whatever order Worlds are destroyed in. `ObjectTable::Current()`, `Logger::Current()`,
/// `Culture::Current()` and `World::Current()` all read it; nothing else is current.

#include <cstdint>

namespace Engine {

class ObjectTable;
class Logger;
class Culture;
class World;

class Context {
public:
    /// Becomes current until it is destroyed or a newer one is made.
    Context(ObjectTable& objects, Logger& logger, World* world);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    ObjectTable& Objects() const { return *objects_; }
    Logger& GetLogger() const { return *logger_; }
    /// The World it belongs to; null for the process default.
    World* GetWorld() const { return world_; }
    /// The culture formatters use when given none; null means the invariant culture.
    const Culture* GetCulture() const { return culture_; }
    void SetCulture(const Culture* culture) { culture_ = culture; }

    static Context& Current() { return current_ ? *current_ : Default(); }
    /// The live context whose object table has this id, or null.
    static Context* WithTable(uint32_t tableId);
    /// Makes this one current again, as if it were the newest (a World being torn down while a
    /// newer one lives runs its objects' last calls against its own table and log).
    void MakeCurrent();

private:
    /// The process default, current while no World lives; not in the live list.
    Context();
    static Context& Default();
    /// Makes `context` (null: the default) current, with its table.
    static void Become(Context* context);
    static inline Context* current_ = nullptr;  ///< the last live one, null while none lives

    ObjectTable* objects_;
    Logger* logger_;
    World* world_;
    const Culture* culture_ = nullptr;
    bool default_ = false;
};

}  // namespace Engine
