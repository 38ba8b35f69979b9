#include "platform/core/Context.h"

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/ObjectTable.h"

namespace Engine {

namespace {
// Live contexts in the order they were made (a handful at most: one per live World).
std::vector<Context*>& LiveContexts() {
    static std::vector<Context*> live;
    return live;
}
}  // namespace

Context::Context(ObjectTable& objects, Logger& logger, World* world)
    : objects_(&objects), logger_(&logger), world_(world) {
    LiveContexts().push_back(this);
    Become(this);
}

Context::Context() : objects_(nullptr), logger_(nullptr), world_(nullptr), default_(true) {
    static ObjectTable table;
    static Logger logger;
    objects_ = &table;
    logger_ = &logger;
}

Context::~Context() {
    if (default_) return;
    auto& live = LiveContexts();
    std::erase(live, this);
    // The newest of those still alive takes over: never one that is gone.
    Become(live.empty() ? nullptr : live.back());
}

Context* Context::WithTable(uint32_t tableId) {
    for (Context* c : LiveContexts())
        if (c->objects_->Id() == tableId) return c;
    return nullptr;
}

void Context::MakeCurrent() {
    if (default_) return;
    auto& live = LiveContexts();
    std::erase(live, this);
    live.push_back(this);
    Become(this);
}

void Context::Become(Context* context) {
    current_ = context;
    ObjectTable::currentTable_ = context ? context->objects_ : nullptr;
}

Context& Context::Default() {
    static Context context;
    return context;
}

}  // namespace Engine
