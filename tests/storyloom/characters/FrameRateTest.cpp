// The same moves at 30, 60 and 120 frames per second give the same path: walking, jumping,
// dashing and falling are integrated over each frame's time, not per frame.

#include <cmath>
#include <functional>
#include <vector>

#include "CharacterFixture.h"

using namespace Storyloom::Characters;

namespace {

// What one run did: where it ended, how high it got, how far the dash carried.
struct Path {
    glm::vec3 end{0.0f};
    float peak = 0.0f;
    bool dashing = false;
};

class FrameRate : public Testing::CharacterTest {
protected:
    // Runs `seconds` at `fps`, calling `at(time)` before each frame with the frame's start time.
    Path Run(float fps, float seconds, const std::function<void(Character&, float)>& at, glm::vec3 feet) {
        Character* hero = MakeCharacter(feet, "Runner" + std::to_string(static_cast<int>(fps)));
        const float step = 1.0f / fps;
        const int frames = static_cast<int>(std::lround(seconds * fps));
        Path path;
        for (int i = 0; i < frames; ++i) {
            at(*hero, static_cast<float>(i) * step);
            RunFrames(1, step);
            path.peak = std::max(path.peak, Feet(hero).y);
            path.dashing = path.dashing || hero->GetCharacterState().isDashing > 0.5f;
        }
        path.end = Feet(hero);
        return path;
    }
};

// A command given once when the clock passes `time` (frame starts of 30, 60 and 120 fps all meet
// multiples of 1/30 s).
struct Once {
    float time;
    bool done = false;
    bool Due(float now) {
        if (done || now + 1e-4f < time) return false;
        done = true;
        return true;
    }
};

}  // namespace

// A 10 m course: run, jump over nothing in particular, land, dash, run on. The end points of the
// three frame rates agree within 2 cm, the jump heights within 1 %.
TEST_F(FrameRate, RunJumpAndDashTakeTheSamePathAtAnyFrameRate) {
    std::vector<Path> paths;
    float x = 0.0f;
    for (float fps : {30.0f, 60.0f, 120.0f}) {
        Once steer{0.2f}, jump{0.6f}, dash{1.8f};
        paths.push_back(Run(fps, 3.0f,
                            [&](Character& c, float now) {
                                if (steer.Due(now)) c.characterLocomotion.SetDirectionalDirection({0, 0, 1});
                                if (jump.Due(now)) c.Jump();
                                if (dash.Due(now)) c.Dash({0, 0, 1}, 2.0f, 0.1f, 10.0f);
                            },
                            {x, 0.05f, 0}));
        x += 10.0f;
    }
    for (size_t i = 1; i < paths.size(); ++i) {
        const glm::vec3 a = paths[0].end - glm::vec3(0, 0, 0), b = paths[i].end - glm::vec3(10.0f * i, 0, 0);
        EXPECT_NEAR(a.z, b.z, 0.02f) << "end along the course, run " << i;
        EXPECT_NEAR(a.y, b.y, 0.02f) << "end height, run " << i;
        EXPECT_NEAR(paths[0].peak, paths[i].peak, 0.01f * paths[0].peak) << "jump height, run " << i;
        EXPECT_TRUE(paths[i].dashing);
    }
    // About 10 m, and the jump reaches v² / 2g above where the feet rest (a skin above the floor).
    EXPECT_GT(paths[0].end.z, 9.0f);
    const float rest = Engine::CharacterMover().skinWidth;
    EXPECT_NEAR(paths[0].peak - rest, 6.0f * 6.0f / (2.0f * 9.81f), 0.01f);
}

// A dash of impulse 5, no full-speed time and drag 10 decays until it is no faster than running
// (4 m/s) and then ends; the decay covers 5 × (1 − 4 / v0) metres at any frame rate.
TEST_F(FrameRate, DashDecaysToRunningSpeedAndEnds) {
    const float v0 = 5.0f * 60.0f * std::log1p(10.0f / 60.0f);
    const float expected = 5.0f * (1.0f - 4.0f / v0);
    float x = 0.0f;
    for (float fps : {30.0f, 60.0f, 120.0f}) {
        Once dash{0.2f};
        bool ended = false;
        float endedAt = 0.0f;
        Path path =
            Run(fps, 1.0f,
                [&](Character& c, float now) {
                    if (dash.Due(now)) {
                        c.Dash({0, 0, 1}, 5.0f, 0.0f, 10.0f);
                        return;
                    }
                    if (dash.done && !ended && !c.characterLocomotion.currentLocomotionSystem->isDashing) {
                        ended = true;
                        endedAt = now;
                    }
                },
                {x, 0.05f, 0});
        EXPECT_NEAR(path.end.z, expected, 0.02f) << fps << " fps";
        EXPECT_TRUE(ended) << fps << " fps";
        // v0 · e^(−k t) = 4 at t = ln(v0 / 4) / k: about 0.26 s after the start.
        EXPECT_NEAR(endedAt - 0.2f, std::log(v0 / 4.0f) / (v0 / 5.0f), 1.5f / fps) << fps << " fps";
        x += 10.0f;
    }
}
