// A fresh Korvex for each test, a recording host as its plug-in base and the
// scriptable controller library as its cncapi.dll.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "plugin/korvex.h"
#include "plugin/plugin_base.h"
#include "plugin/ui_seam.h"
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
// keeps a clock that only the test moves.
struct ScriptedUi : UiSeam {
    int answer = 4;  // wxOK
    std::vector<wxString> texts, captions;
    std::vector<long> styles;
    int sleeps = 0;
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

    // Binds the scriptable controller library.
    void Bind();
    void Register(std::initializer_list<int> codes);
    // The host's notification of command `code`: a button's press is 1, its
    // release 0, a value control's press carries the value entered.
    void Press(int code, double value = 1.0) { korvex->OnNotify(EventCommandBase + code, value); }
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
        CncToolRecord record = korvex->toolSync.CachedTool(number);
        edit(record);
        korvex->toolSync.PlaceCachedTool(number, record);
    }
    // The texts shown on the status control, and the host's link notices
    // (1 dropped, 2 opened), in order.
    std::vector<std::string> StatusTexts() const;
    std::vector<double> LinkNotices() const;
    // Places the safety move's lift height at `z` as the machine would: a job
    // started, then a machine Z read.
    void SetSafeZ(double z)
    {
        korvex->safetyMove.JobStarted();
        korvex->safetyMove.SeeZ(z);
    }

    RecordingHost host;
    std::unique_ptr<KTPluginBase> base;
    std::unique_ptr<Korvex> korvex;
    FakeProcesses processes;
    ScriptedUi ui;
    FakeController& fake = TheFakeController();
};
