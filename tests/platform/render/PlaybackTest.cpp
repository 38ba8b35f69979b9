// The render side's clocks: video players and sequencer directors play, pause and stop over game
// time; a reflection probe's render completes one frame after it is asked for.
#include <gtest/gtest.h>

#include <functional>

#include "platform/reflect/Messages.h"
#include "platform/render/Director.h"
#include "platform/render/ReflectionProbe.h"
#include "platform/render/VideoPlayer.h"
#include "support/world/TestWorld.h"

namespace {

using namespace Engine;

class Playing : public Testing::TestWorld {
protected:
    Playing() { dt = 0.1f; }
};

// Play, pause, resume and stop: a paused player keeps its time, a stopped one goes back to 0,
// and nothing moves while the game's time stands still.
TEST_F(Playing, PausedPlayersKeepTheirTimeAndStoppedOnesGoBackToTheStart) {
    const std::function<Playback*()> players[] = {
        [&] {
            auto* video = Make("Screen")->AddComponent<VideoPlayer>();
            video->length = 10;
            return video;
        },
        [&] {
            auto* director = Make("Cutscene")->AddComponent<Director>();
            director->duration = 10;
            return director;
        },
    };
    for (const auto& make : players) {
        Playback* p = make();
        SCOPED_TRACE(p->TypeName());
        EXPECT_TRUE(p->isPlaying());  // playOnAwake
        RunSeconds(0.5f);
        EXPECT_NEAR(p->time(), 0.5, 1e-4);
        p->Pause();
        EXPECT_TRUE(p->isPaused());
        EXPECT_FALSE(p->isPlaying());
        RunSeconds(0.3f);
        EXPECT_NEAR(p->time(), 0.5, 1e-4);
        p->Play();
        world->GetTime().SetTimeScale(0);
        RunSeconds(0.3f);
        EXPECT_NEAR(p->time(), 0.5, 1e-4);
        world->GetTime().SetTimeScale(1);
        RunSeconds(0.2f);
        EXPECT_NEAR(p->time(), 0.7, 1e-4);
        p->Stop();
        EXPECT_FALSE(p->isPlaying() || p->isPaused());
        EXPECT_EQ(p->time(), 0.0);
        p->Pause();  // pausing a stopped player leaves it stopped
        EXPECT_FALSE(p->isPaused());
        RunSeconds(0.2f);
        EXPECT_EQ(p->time(), 0.0);
        p->Stop();
        p->Play();
        RunSeconds(0.2f);
        EXPECT_NEAR(p->time(), 0.2, 1e-4);
        p->Stop();
    }
}

// What each player does at the end of a piece one second long, 1.3 seconds after it started.
TEST_F(Playing, AtTheEndPlayersLoopHoldOrStop) {
    struct Case {
        const char* what;
        std::function<Playback*(SceneObject*)> make;
        bool playing;
        double time;
    };
    auto video = [](bool loop, float speed) {
        return [=](SceneObject* o) {
            auto* v = o->AddComponent<VideoPlayer>();
            v->length = 1;
            v->isLooping = loop;
            v->playbackSpeed = speed;
            return v;
        };
    };
    auto director = [](DirectorWrapMode mode) {
        return [=](SceneObject* o) {
            auto* d = o->AddComponent<Director>();
            d->duration = 1;
            d->wrapMode = mode;
            return d;
        };
    };
    const Case cases[] = {
        {"a video stops at its end", video(false, 1), false, 1.0},
        {"a looping video wraps", video(true, 1), true, 0.3},
        {"a video at double speed wraps sooner", video(true, 2), true, 0.6},
        {"a director holding stays at the end, playing", director(DirectorWrapMode::Hold), true, 1.0},
        {"a looping director wraps", director(DirectorWrapMode::Loop), true, 0.3},
        {"a director without wrapping stops at the start", director(DirectorWrapMode::None), false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Playback* p = c.make(Make(c.what));
        RunSeconds(1.3f);
        EXPECT_EQ(p->isPlaying(), c.playing);
        EXPECT_NEAR(p->time(), c.time, 1e-4);
        world->Destroy(p->GetSceneObject());
    }
}

TEST_F(Playing, PlayersWithoutPlayOnAwakeWaitToBeToldAndAnswerMessages) {
    SceneObject* o = world->CreateObject("Screen");
    o->SetActive(false);
    auto* video = o->AddComponent<VideoPlayer>();
    video->length = 5;
    video->playOnAwake = false;
    o->SetActive(true);
    RunSeconds(0.5f);
    EXPECT_FALSE(video->isPlaying());
    EXPECT_EQ(video->time(), 0.0);
    video->SetTime(7);
    EXPECT_EQ(video->time(), 5.0);
    video->SetTime(-1);
    EXPECT_EQ(video->time(), 0.0);
    // Scene files and animation events drive players by name.
    EXPECT_EQ(SendMessage(*o, "Play"), 1);
    RunSeconds(0.5f);
    EXPECT_NEAR(video->time(), 0.5, 1e-4);
    EXPECT_EQ(SendMessage(*o, "Pause"), 1);
    EXPECT_TRUE(video->isPaused());
    EXPECT_EQ(SendMessage(*o, "Stop"), 1);
    EXPECT_EQ(video->time(), 0.0);
}

TEST_F(Playing, AProbeRenderCompletesOneFrameLaterWhileTheProbeIsOn) {
    auto* a = Make("ProbeA")->AddComponent<ReflectionProbe>();
    auto* b = Make("ProbeB")->AddComponent<ReflectionProbe>();
    RunFrames(1);
    const int first = a->RenderProbe();
    const int second = b->RenderProbe();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);  // ids never repeat within a World, whichever probe asks
    EXPECT_FALSE(a->IsFinishedRendering(first));
    EXPECT_FALSE(b->IsFinishedRendering(second));
    EXPECT_TRUE(a->IsFinishedRendering(second));  // not this probe's render: nothing pending
    RunFrames(1);
    EXPECT_TRUE(a->IsFinishedRendering(first));
    EXPECT_TRUE(b->IsFinishedRendering(second));
    const int third = a->RenderProbe();
    EXPECT_EQ(third, 3);
    EXPECT_TRUE(a->IsFinishedRendering(first));
    EXPECT_FALSE(a->IsFinishedRendering(third));
    // A probe switched off renders nothing until it is back.
    a->SetEnabled(false);
    RunFrames(2);
    EXPECT_FALSE(a->IsFinishedRendering(third));
    a->SetEnabled(true);
    EXPECT_TRUE(a->IsFinishedRendering(third));
}

}  // namespace
