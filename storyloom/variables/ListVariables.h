#pragma once
/// An ordered list of values of one data type on a scene object, with a cursor (`iterator`).
/// Designed entries are the `MBVariable`s in `references`; the run-time elements are copies of
/// them. Saved as "variables:list:{gid}" when `save` is set and the element type can be saved.
///
/// Out-of-range reads and removals give no element, change nothing and log a warning naming the
/// list; pushes clamp their index into the list. Elements added by Push get a fresh random name.

#include <string>
#include <vector>

#include "storyloom/variables/LocalVariables.h"

namespace Storyloom::Variables {

class ListVariables : public LocalVariables {
public:
    enum class Position { Index = 0, First = 1, Last = 2, Previous = 3, Current = 4, Next = 5, Random = 6 };

    // IGameSave
    std::string GetUniqueName() const override;
    Core::SaveRecord GetSaveData() override;
    bool OnLoad(const Core::SaveRecord& data) override;

    /// First frame: Initialize(true), then register with the save manager when `save` is set.
    void Start() override;
    void RequireInit(bool force) override;

    /// The element at `index` (the cursor moves there), or null when out of range.
    Variable* Get(int index);
    /// The element at a position: Index uses `index`; Previous and Next step the cursor first
    /// (wrapping round); Random picks one uniformly.
    Variable* Get(Position position, int index = 0);
    /// Inserts a new element holding `value` at `index` clamped to [0, count]; false (nothing
    /// inserted) when the list's type refuses the value. The cursor does not move.
    bool Push(const Engine::Value& value, int index);
    bool Push(const Engine::Value& value, Position position = Position::Last, int index = 0);
    /// Removes the element at `index`; false (with a warning) when out of range.
    bool Remove(int index);
    bool Remove(Position position = Position::First, int index = 0);

    /// Cursor = value clamped to [0, count − 1]; −1 for an empty list.
    void SetInterator(int value);
    void NextIterator();
    void PrevIterator();

    int Count();
    const std::vector<Variable>& Elements() const { return variables; }

    bool save = true;
    Variable::DataType type = Variable::DataType::SceneObject;
    std::vector<Variable> variables;
    int iterator = 0;

private:
    int ResolveRemoveIndex(Position position, int index);
    int RandomIndex(int count);
};

}  // namespace Storyloom::Variables
