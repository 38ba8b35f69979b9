#pragma once
/// Where saved games go: a replaceable data asset in front of a key-value store. Numbers default
/// to decimal text through the string operations; providers may store them natively.

#include <string>

#include "platform/assets/Asset.h"

namespace Storyloom::Core {

class IDataProvider : public Engine::Asset {
public:
    std::string title;
    std::string description;

    virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteAll() = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual bool HasKey(const std::string& key) = 0;

    virtual float GetFloat(const std::string& key, float defaultValue);
    virtual int GetInt(const std::string& key, int defaultValue);
    virtual void SetFloat(const std::string& key, float value);
    virtual void SetInt(const std::string& key, int value);
};

}  // namespace Storyloom::Core
