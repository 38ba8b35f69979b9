/*
 * Stamps an event with the clock's frame and game time (the fixed clock inside a fixed step) and
 * hands it straight to the sink, if one is set.
 */
#include "platform/world/Trace.h"

#include "platform/core/Log.h"
#include "platform/world/Time.h"

namespace Engine {

void Trace::Emit(std::string_view kind, const Object* object,
                 std::initializer_list<std::pair<std::string, Value>> fields) {
    if (!sink_) return;
    TraceEvent e;
    e.frame = time_.FrameCount();
    e.time = time_.GameTime();
    e.kind = std::string(kind);
    e.object = LogNameOf(object);
    e.fields.assign(fields.begin(), fields.end());
    sink_(e);
}

}  // namespace Engine
