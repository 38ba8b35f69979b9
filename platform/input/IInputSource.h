#pragma once
/// Where input comes from. The Input service polls its source once per frame, at the start of
/// the frame (World::Step's BeginFrame), and applies the events in order.

#include <vector>

#include "platform/input/InputEvent.h"

namespace Engine {

class Time;

class IInputSource {
public:
    virtual ~IInputSource() = default;
    /// Appends the events of the frame that `time` describes (its frame count and real time are
    /// already those of the new frame).
    virtual void Poll(const Time& time, std::vector<InputEvent>& out) = 0;
};

}  // namespace Engine
