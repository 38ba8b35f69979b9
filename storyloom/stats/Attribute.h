#pragma once
/// Attributes are consumable numbers such as health or mana: a current value kept between a
/// minimum and the value of one stat, its maximum.

#include <memory>
#include <string>
#include <vector>

#include "storyloom/stats/Stat.h"

namespace Storyloom::Stats {

struct Attribute : StatDisplay {
    float minValue = 0;
    /// The stat whose value is the attribute's maximum.
    std::shared_ptr<StatAsset> stat;
    /// Where between the minimum and the maximum the attribute starts, 0..1.
    float percent = 1;
};

class AttrAsset : public Engine::Asset {
public:
    std::string uniqueID;
    Attribute attribute;
};

class AttrsAsset : public Engine::Asset {
public:
    std::vector<std::shared_ptr<AttrAsset>> attributes;
};

}  // namespace Storyloom::Stats
