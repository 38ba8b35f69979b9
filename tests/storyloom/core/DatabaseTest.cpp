/*
 * Checks how database assets and their data provider load from JSON in a temporary folder, and
 * what callers get when those files are absent. A test writes its files, builds Resources on the
 * folder, then calls static loaders that take no Resources argument, so one must exist before the
 * first load.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/assets/Resources.h"
#include "storyloom/core/services/DatabaseGeneral.h"
#include "storyloom/persistence/DataProviderDefault.h"
#include "storyloom/persistence/IDataProvider.h"
#include "support/TempDir.h"
#include "support/world/TestWorld.h"

using namespace Storyloom::Core;

namespace {

// A provider that keeps its keys in memory, for the provider lookup.
struct MapProvider : IDataProvider {
    std::map<std::string, std::string> keys;
    // Looks up with find rather than [], so reading an unknown key returns d without creating an
    // entry that HasKey would then report.
    std::string GetString(const std::string& k, const std::string& d) override {
        auto it = keys.find(k);
        return it == keys.end() ? d : it->second;
    }
    void SetString(const std::string& k, const std::string& v) override { keys[k] = v; }
    void DeleteAll() override { keys.clear(); }
    void DeleteKey(const std::string& k) override { keys.erase(k); }
    bool HasKey(const std::string& k) override { return keys.count(k) != 0; }
};
// The name given here is what the "type" entry of the provider JSON must match.
const Engine::TypeRegistrar<MapProvider, IDataProvider> kMapProvider("Test.MapProvider", [](auto&) {});

class Databases : public Testing::TestWorld {
protected:
    void Write(const std::string& path, const std::string& text) {
        auto file = dir.Path() / path;
        // An ofstream does not create missing folders, so the parents are made first.
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk when
        // Write returns.
        std::ofstream(file) << text;
    }
    void TearDown() override {
        resources.reset();  // assets go before the World they belong to
        TestWorld::TearDown();
    }
    Testing::TempDir dir;
    std::unique_ptr<Engine::Resources> resources;
};

}  // namespace

TEST_F(Databases, LoadedByClassNameFromTheDatabasesFolder) {
    // saveScenes is false here because a default database has it true, so reading false shows the
    // file was used.
    Write("Storyloom/Databases/DatabaseGeneral.json",
          R"({"type": "Storyloom.Core.DatabaseGeneral", "fields": {"generalRenderMode": "WorldSpaceCamera", "saveScenes": false}})");
    Write("Storyloom/provider.storyloom.default.json", R"({"type": "Test.MapProvider", "fields": {"title": "memory"}})");
    resources = std::make_unique<Engine::Resources>(dir.Path());
    auto general = DatabaseGeneral::Load();
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->generalRenderMode, DatabaseGeneral::GENERAL_SCREEN_SPACE::WorldSpaceCamera);
    EXPECT_FALSE(general->saveScenes);
    EXPECT_EQ(general, DatabaseGeneral::Load());  // one cached asset
    auto provider = general->GetDataProvider();
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->title, "memory");
    // MapProvider overrides only string access, so the float is stored as text: 0.1f becomes "0.1"
    // and parses back to the same float.
    provider->SetFloat("f", 0.1f);
    EXPECT_EQ(provider->GetString("f", ""), "0.1");
    EXPECT_EQ(provider->GetFloat("f", 9), 0.1f);
    provider->SetString("bad", "1.5x");
    // The whole text must be a number: "1.5x" gives the default 7, not 1.
    EXPECT_EQ(provider->GetInt("bad", 7), 7);
    // Passing null leaves the current provider in place.
    general->ChangeDataProvider(nullptr);
    EXPECT_EQ(general->GetDataProvider(), provider);
    auto copy = IDatabase::LoadDatabaseCopy<DatabaseGeneral>();
    EXPECT_NE(copy, general);
    EXPECT_FALSE(copy->saveScenes);
}

TEST_F(Databases, MissingDatabaseGivesOneDefaultPerTypeOrNullWhenOnlyLoading) {
    resources = std::make_unique<Engine::Resources>(dir.Path());
    auto a = DatabaseQuickstart::Load();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, DatabaseQuickstart::Load());
    // With true, a missing file gives null instead of a default instance.
    EXPECT_EQ(IDatabase::LoadDatabase<DatabaseGeneral>(true), nullptr);
    EXPECT_TRUE(DatabaseGeneral::Load()->saveScenes);
    // Without a provider file, saving still has a place to go: the default provider.
    EXPECT_NE(std::dynamic_pointer_cast<DataProviderDefault>(DatabaseGeneral::Load()->GetDataProvider()), nullptr);
    // Only the part after the last dot is kept, and true appends ".asset"; a name without dots
    // stays whole.
    EXPECT_EQ(IDatabase::GetAssetFilename("Storyloom.Core.DatabaseGeneral", true), "DatabaseGeneral.asset");
    EXPECT_EQ(IDatabase::GetAssetFilename("Plain", false), "Plain");
}
