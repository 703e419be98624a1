#pragma once
// A scenario driver for BASIC programs. The dance game's driver (GameScript.h) records the
// timeline and answers the input dialog; here the scripted keys go to INKEY$ instead: each
// time the program polls and finds no key waiting, the next key arrives as a pump event.
//
//     FakeHost host;
//     FakeSpeech speech(host.pump);
//     speech.connectSapi4();
//     BasicScript script(host, speech);
//     script.keys = {"a", "q"};                           // one key per empty poll
//     script.answers = {game::Answer::Typed("50")};       // one per INPUT dialog
//     script.run(*basic::LoadFile(path));
//     EXPECT_EQ(script.timeline, ...);                    // say, sound, beep, click, key, input
//
// A program that keeps polling after the last key, or runs past the step budget, fails the
// test with a ScriptError or the interpreter's step-limit error instead of hanging.

#include <cstdint>

#include "basic/Interpreter.h"
#include "basic/Loader.h"
#include "runtime/Host.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"
#include "tests/fakes/GameScript.h"

class BasicScript : public game::GameScript {
public:
    BasicScript(FakeHost& host, FakeSpeech& speech) : GameScript(host, speech), pump_(*this, host.pump) {
        runtimeHost.pump = &pump_;
    }
    ~BasicScript() override { runtimeHost.pump = &pump_.inner; }
    BasicScript(const BasicScript&) = delete;
    BasicScript& operator=(const BasicScript&) = delete;

    // Runs the program from its first line, with no event-loop breaks of its own so the
    // timeline holds only what the program did.
    void run(const basic::Program& program, uint64_t maxSteps = 1'000'000) {
        runThrough([&] { basic::Run(program, basic::RunOptions{maxSteps, 0}); });
    }

private:
    // The fake pump, with the next scripted key delivered whenever INKEY$ finds none.
    struct KeyPump : MessagePump {
        KeyPump(BasicScript& script, FakePump& inner) : script(script), inner(inner) {}
        void processMessages() override { inner.processMessages(); }
        void waitWhile(const bool& flag) override { inner.waitWhile(flag); }
        void waitForEvent(int maxWait_ms) override {
            if (inner.events.empty()) {
                if (!script.keys.empty()) {
                    const std::string key = script.keys.front();
                    script.keys.pop_front();
                    script.deliverKey(key);
                    emptyPolls = 0;
                } else if (++emptyPolls > kMaxEmptyPolls) {
                    throw game::ScriptError("the program waits for a key that is not scripted");
                }
            }
            inner.waitForEvent(maxWait_ms);
        }
        static constexpr int kMaxEmptyPolls = 1000;
        BasicScript& script;
        FakePump& inner;
        int emptyPolls = 0;
    };
    KeyPump pump_;
};
