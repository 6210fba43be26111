// A fresh Korvex for each test, a recording host as its plug-in base and the
// scriptable controller library as its cncapi.dll.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin/korvex.h"
#include "tests/support/korvex_inside.h"
#include "host/plugin_base.h"
#include "common/ui_seam.h"
#include "tests/support/fake_controller_library.h"
#include "tests/support/recording_host.h"

// The process list as a test sets it.
struct FakeProcesses : ProcessWatch {
    bool running = false;
    int asked = 0;
    bool IsControllerRunning() override
    {
        ++asked;
        return running;
    }
};

// Answers the modal boxes, counts sleeps, runs a hook at each yield and
// keeps a clock that only the test moves. A wait that sleeps far more often
// than any wait of the plug-in may is taken as endless: the sleep throws, so
// that the test fails at once rather than at the suite's time-out.
struct ScriptedUi : UiSeam {
    static constexpr int kEndlessSleeps = 10000;
    int answer = 4;  // wxOK
    std::vector<wxString> texts, captions;
    std::vector<long> styles;
    int sleeps = 0;
    int sleepsInAll = 0;  // never reset by a test
    unsigned long sleptMs = 0;
    std::function<void()> onDialog;
    std::function<void()> onYield;
    uint64_t nowMs = 1000;
    int MessageBox(const wxString& text, const wxString& caption, long style) override
    {
        texts.push_back(text);
        captions.push_back(caption);
        styles.push_back(style);
        if (onDialog)
            onDialog();
        return answer;
    }
    void Sleep(unsigned long ms) override
    {
        ++sleeps;
        sleptMs += ms;
        if (++sleepsInAll > kEndlessSleeps)
            throw std::runtime_error("a wait that does not end: the fake sleep was called over 10000 times");
    }
    void Yield() override
    {
        if (onYield)
            onYield();
    }
    uint64_t NowMs() override { return nowMs; }
};

// The calls a fake side recorded, in order.
using Calls = std::vector<std::string>;

class KorvexFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The parts of the Korvex under test.
    KorvexInside Inner() const { return KorvexInside(*korvex); }
    // A fresh Korvex, initialised with the fake controller's folder and the
    // test's process list.
    void MakeKorvex();
    // Binds the scriptable controller library.
    void Bind();
    void Register(std::initializer_list<int> codes);
    // The host's notification of command `code`: a button's press is 1, its
    // release 0, a value control's press carries the value entered.
    void Press(int code, double value = 1.0) { korvex->OnNotify(EventCommandBase + code, value); }
    // A fresh plug-in as the test's own SetUp makes it, with empty logs.
    void Restart()
    {
        TearDown();
        ui = ScriptedUi();
        SetUp();
        ClearLogs();
    }
    // Runs `nested` once, inside the first request to the host that `when` picks.
    void Inside(std::function<bool(const RecordedRequest&)> when, std::function<void()> nested)
    {
        auto done = std::make_shared<bool>(false);
        host.onRequest = [done, when, nested](const RecordedRequest& request) {
            if (*done || !when(request))
                return;
            *done = true;
            nested();
        };
    }
    // Runs the polls the supervisor needs to open the link.
    void Connect();
    // Gives every record of the controller's tool table its own number, name
    // ("T" and the number) and diameter (half the number).
    void FillControllersToolTable();
    // Reads the whole tool table as a prompt controller's link opening does,
    // for a test that binds the library without opening a link.
    void ReadToolTable();
    // What the commands' tests share: quiet reads, the status text
    // registered, an MDI line typed and the plug-in switched on.
    void ReadyForCommands();
    // Empties the logs of both sides.
    void ClearLogs();
    // Changes the tool cache's entry for `number` as `edit` does to a copy.
    template <typename Edit>
    void EditCachedTool(int32_t number, Edit edit)
    {
        CncToolRecord record = Inner().toolSync.CachedTool(number);
        edit(record);
        Inner().toolSync.PlaceCachedTool(number, record);
    }
    // The texts shown on the status control, and the host's link notices
    // (1 dropped, 2 opened), in order.
    std::vector<std::string> StatusTexts() const;
    std::vector<double> LinkNotices() const;
    // Places the safety move's lift height at `z` as the machine would: a job
    // started, then a machine Z read.
    void SetSafeZ(double z)
    {
        Inner().safetyMove.JobStarted();
        Inner().safetyMove.SeeZ(z);
    }

    RecordingHost host;
    std::unique_ptr<KTPluginBase> base;
    std::unique_ptr<Korvex> korvex;
    FakeProcesses processes;
    ScriptedUi ui;
    FakeController& fake = TheFakeController();
};
