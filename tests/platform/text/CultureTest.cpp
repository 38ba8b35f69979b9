/*
 * Checks how cultures are looked up and how the current one is chosen. Lookups give pointers to
 * shared culture objects, so the tests compare addresses. The current culture can be set directly
 * or for a block by ScopedCulture, and it is stored with the current Context, so creating or
 * ending a Context changes what Current returns.
 */
#include "platform/text/Culture.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectTable.h"

using Engine::Culture;

namespace {

TEST(Culture, LooksUpBuiltInCulturesByName) {
    ASSERT_NE(Culture::Get("de-DE"), nullptr);
    // Letter case is ignored, and both spellings give the same object.
    EXPECT_EQ(Culture::Get("de-de"), Culture::Get("de-DE"));
    EXPECT_EQ(Culture::Get(""), &Culture::Invariant());
    EXPECT_EQ(Culture::Get("xx-XX"), nullptr);
    // A language without its region is not matched to a regional culture.
    EXPECT_EQ(Culture::Get("de"), nullptr);
    EXPECT_EQ(Culture::All().size(), 4u);
    EXPECT_EQ(Culture::All()[0], &Culture::Invariant());
    EXPECT_EQ(Culture::Get("fr-FR")->groupSeparator, "\u202F");
    EXPECT_EQ(Culture::Get("en-US")->GeneralDateTimePattern(), "M/d/yyyy h:mm:ss tt");
    EXPECT_EQ(Culture::Invariant().GeneralDateTimePattern(), "MM/dd/yyyy HH:mm:ss");
}

TEST(Culture, CurrentDefaultsToInvariantAndCanBeReset) {
    EXPECT_TRUE(Culture::Current().IsInvariant());
    {
        Engine::ScopedCulture outer(Culture::Get("de-DE"));
        EXPECT_EQ(Culture::Current().name, "de-DE");
        {
            Engine::ScopedCulture inner(Culture::Get("en-US"));
            EXPECT_EQ(Culture::Current().name, "en-US");
        }
        EXPECT_EQ(Culture::Current().name, "de-DE");
        // Null selects the invariant culture, even while a scope is open.
        Culture::SetCurrent(nullptr);
        EXPECT_TRUE(Culture::Current().IsInvariant());
    }
    EXPECT_TRUE(Culture::Current().IsInvariant());
}

// The current culture belongs to what is current (a World's context): one World setting it leaves
// a newer one invariant, and gets it back when the newer one ends.
TEST(Culture, BelongsToTheCurrentContext) {
    Engine::ObjectTable tableA, tableB;
    Engine::Logger logA, logB;
    // Held by pointer so that the test can end this context itself, before the function returns.
    auto a = std::make_unique<Engine::Context>(tableA, logA, nullptr);
    Culture::SetCurrent(Culture::Get("de-DE"));
    {
        Engine::Context b(tableB, logB, nullptr);
        EXPECT_TRUE(Culture::Current().IsInvariant());
    }
    EXPECT_EQ(Culture::Current().name, "de-DE");
    // With the last context gone, its German setting must not remain in effect.
    a.reset();
    EXPECT_TRUE(Culture::Current().IsInvariant());
}

}  // namespace
