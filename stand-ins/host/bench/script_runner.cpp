#include "stand-ins/host/bench/script_runner.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/textfile.h>

#include <hostcore/parts.h>

#include "stand-ins/controller/sim/machine.h"
#include "stand-ins/host/bench/bench_frame.h"
#include "stand-ins/host/bench/dialog_answerer.h"
#include "stand-ins/host/bench/panel_log.h"
#include "stand-ins/host/bench/simulator_control.h"
#include "stand-ins/host/bench/tool_pane.h"

namespace {
constexpr int kTickMs = 20;
constexpr double kDefaultWithinSeconds = 10.0;
// A box nobody armed an answer for is closed after this long.
constexpr int kUnexpectedDialogMs = 5000;

bool ToNumber(const wxString& word, double& value)
{
    return word.ToCDouble(&value);
}

bool ToCode(const wxString& word, int32_t& code)
{
    long value = 0;
    if (!word.ToLong(&value))
        return false;
    code = static_cast<int32_t>(value);
    return true;
}

// Compares `actual` with "value V [tol T]", "above V" or "below V" at `at`;
// the tolerance defaults to a thousandth. Sets `why` when the words do not fit.
bool Compare(double actual, const wxArrayString& words, size_t at, wxString& why)
{
    double wanted = 0.0, tolerance = 1e-3;
    const bool shaped = at + 1 < words.size() && ToNumber(words[at + 1], wanted) &&
                        (at + 2 == words.size() ||
                         (words[at] == "value" && at + 4 == words.size() && words[at + 2] == "tol" &&
                          ToNumber(words[at + 3], tolerance)));
    if (!shaped || (words[at] != "value" && words[at] != "above" && words[at] != "below")) {
        why = "a number check is: value V [tol T], above V or below V";
        return false;
    }
    if (words[at] == "above")
        return actual > wanted;
    if (words[at] == "below")
        return actual < wanted;
    return std::fabs(actual - wanted) <= tolerance;
}

// The number that follows `key` in the controller's view of the machine;
// "machine.2" is the third number after "machine".
bool MachineReading(const wxString& view, const wxString& key, double& value)
{
    const wxArrayString words = wxSplit(view, ' ', '\0');
    const wxString name = key.BeforeFirst('.');
    long index = 0;
    if (key.Contains(".") && !key.AfterFirst('.').ToLong(&index))
        return false;
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i] == name && i + 1 + index < words.size())
            return ToNumber(words[i + 1 + index], value);
    return false;
}

// "KEY N" (a key of the controller's view of the machine and a number check)
// read off `view`, the machine view or a point of the trace.
bool ReadingHolds(const wxString& view, const wxArrayString& check, wxString& why)
{
    double actual = 0.0;
    if (check.size() < 2 || !MachineReading(view, check[0], actual)) {
        why = "the controller's view has no " + (check.empty() ? wxString() : check[0]);
        return false;
    }
    return Compare(actual, check, 1, why);
}

// "KEY N [while KEY N]...": true at the first point of the controller's trace
// at which KEY N holds, as long as every while check held at every point up
// to and including it; else `why` names the point where one broke. Between
// two points the machine went straight with nothing else changing, and a
// number check that holds at both ends of a straight stretch holds all
// along it: no moment in between goes unseen.
bool TraceHolds(const wxString& answer, const wxArrayString& words, wxString& why)
{
    std::vector<wxArrayString> checks(1);
    for (const wxString& word : words) {
        if (word == "while")
            checks.emplace_back();
        else
            checks.back().Add(word);
    }
    const wxArrayString points = wxSplit(answer, '|', '\0');
    for (size_t at = 1; at < points.size(); ++at) {
        for (size_t kept = 1; kept < checks.size(); ++kept) {
            const bool held = ReadingHolds(points[at], checks[kept], why);
            if (!why.empty())
                return false;
            if (!held) {
                why = wxString::Format("%s broke at point %d of the trace:%s", wxJoin(checks[kept], ' ', '\0'),
                                       static_cast<int>(at), points[at]);
                return false;
            }
        }
        const bool reached = ReadingHolds(points[at], checks[0], why);
        if (reached || !why.empty())
            return reached;
    }
    if (points[0].Contains("full"))
        why = "the trace is full and " + wxJoin(checks[0], ' ', '\0') + " never held in it";
    return false;
}

// A tool record as the controller library hands it over: hex bytes.
bool ToolRecordField(const wxString& hex, size_t offset, size_t size, std::string& bytes)
{
    if (hex.length() < 2 * (offset + size))
        return false;
    bytes.clear();
    for (size_t i = offset; i < offset + size; ++i) {
        unsigned long byte = 0;
        if (!hex.Mid(2 * i, 2).ToULong(&byte, 16))
            return false;
        bytes.push_back(static_cast<char>(byte));
    }
    return true;
}

// The words of a check end where "within" begins.
size_t CheckEnd(const wxArrayString& words)
{
    for (size_t i = 1; i < words.size(); ++i)
        if (words[i] == "within")
            return i;
    return words.size();
}

// The steps of an armed "then STEP [then STEP...]" tail from `at`, taken as
// written; false when the words do not have that shape.
bool ThenSteps(const wxArrayString& words, size_t at, int line, std::deque<ScriptStep>& steps)
{
    for (; at < words.size(); ++at) {
        if (words[at] == "then")
            steps.push_back({line, {}});
        else if (steps.empty())
            return false;
        else
            steps.back().words.Add(words[at]);
    }
    for (const ScriptStep& step : steps) {
        if (step.words.empty())
            return false;
    }
    return true;
}

const RoundTool* HostTool(int number)
{
    ToolBase* tool = Parts::Get().GetTools().GetTool(number);
    return tool && tool->IsKindOf(wxCLASSINFO(RoundTool)) ? static_cast<RoundTool*>(tool) : nullptr;
}
}  // namespace

ScriptRunner::ScriptRunner(BenchFrame& frame) : bench(frame), timer(this)
{
    Bind(wxEVT_TIMER, &ScriptRunner::OnTick, this);
    bench.Dialogs().SetUnexpectedTimeout(kUnexpectedDialogMs);
    bench.onLinkNotice = [this](bool linked) { OnLinkNotice(linked); };
    timer.StartOnce(kTickMs);
}

ScriptRunner::~ScriptRunner()
{
    bench.onLinkNotice = nullptr;
}

void ScriptRunner::Add(const wxString& text, const wxString& folder)
{
    ScriptStep step{nextLine++, {}};
    wxString error;
    if (!SplitScriptLine(text, step.words, error)) {
        Fail(step, error);
        return;
    }
    if (step.words.empty())
        return;
    if (step.words[0] != "include") {
        session.steps.push_back(step);
        return;
    }
    wxFileName path(step.words.size() == 2 ? step.words[1] : wxString());
    path.MakeAbsolute(folder);
    wxTextFile file;
    if (step.words.size() != 2 || !path.FileExists() || !file.Open(path.GetFullPath())) {
        Fail(step, "include takes one readable file");
        return;
    }
    for (size_t i = 0; i < file.GetLineCount(); ++i)
        Add(file[i], path.GetPath());
}

void ScriptRunner::EndOfInput()
{
    inputEnded = true;
}

void ScriptRunner::Fail(const ScriptStep& step, const wxString& message)
{
    if (finished)
        return;
    finished = true;
    timer.Stop();
    bench.Log().Line(wxString::Format("SCRIPT FAILED at line %d (%s): ", step.line,
                                      wxJoin(step.words, ' ', '\0')) + message);
    // A box still waiting for its answer is closed as nobody's, with Cancel.
    bench.Dialogs().Abandon();
    bench.Quit(1);
}

wxArrayString ScriptRunner::Resolved(const wxArrayString& words) const
{
    wxArrayString resolved;
    for (const wxString& word : words) {
        // "$name" runs to the first character that is not a letter, digit or
        // '_', so that a kept number can stand inside a text.
        wxString out;
        for (size_t at = 0; at < word.length();) {
            size_t end = at + 1;
            while (word[at] == '$' && end < word.length() && (wxIsalnum(word[end]) || word[end] == '_'))
                ++end;
            const auto found = end > at + 1 ? kept.find(word.Mid(at + 1, end - at - 1)) : kept.end();
            out += found != kept.end() ? found->second : word.Mid(at, end - at);
            at = end;
        }
        resolved.Add(out);
    }
    return resolved;
}

void ScriptRunner::OnTick(wxTimerEvent&)
{
    if (finished)
        return;
    // The next tick comes a whole period after this one ends. On Windows a
    // yield handles messages until none is pending: a tick due again before
    // its handler returns would keep a yielding plug-in call from ever
    // getting back.
    struct NextTick {
        ScriptRunner& runner;
        ~NextTick()
        {
            if (!runner.finished && !runner.timer.IsRunning())
                runner.timer.StartOnce(kTickMs);
        }
    } nextTick{*this};
    // While a box is open the session's own steps wait for its answer; the
    // steps armed with that answer run.
    const bool boxOpen = bench.Dialogs().DialogOpen();
    Lane& lane = boxOpen ? inBox : session;
    if (boxOpen && !inBox.Busy())
        return;
    if (!WaitOver(lane))
        return;
    std::deque<ScriptStep>& steps = lane.steps;
    if (steps.empty()) {
        if (!boxOpen && inputEnded) {
            finished = true;
            timer.Stop();
            bench.Log().Line("script: done");
            bench.Quit(0);
        }
        return;
    }
    // Taken off before it runs: a step that calls into the plug-in may yield,
    // and the next tick, nested inside it, goes on with the next step.
    const ScriptStep step = steps.front();
    steps.pop_front();
    // The toolkit does not run a timer inside its own handler; a step that
    // calls into the plug-in may yield for long, and the steps after it must
    // run inside that yield. So a fresh one-shot timer starts before it.
    timer.StartOnce(kTickMs);
    const Outcome outcome = Run(step, lane);
    if (outcome.kind == Outcome::Failed)
        Fail(step, outcome.message);
    else if (outcome.kind == Outcome::Waiting) {
        lane.waitStep = step;
        lane.waiting = true;
    }
}

bool ScriptRunner::WaitOver(Lane& lane)
{
    if (!lane.waiting)
        return true;
    const wxArrayString& words = lane.waitStep.words;
    if (words[0] == "polls") {
        lane.waiting = bench.Polls() < lane.pollsAwaited;
    } else if (words[0] == "wait") {
        lane.waiting = wxGetLocalTimeMillis() < lane.deadline;
    } else {
        wxString why;
        const bool holds = Check(Resolved(words), 1, why);
        if (!why.empty()) {
            Fail(lane.waitStep, why);
            return false;
        }
        if (!holds && wxGetLocalTimeMillis() >= lane.deadline) {
            Fail(lane.waitStep, "did not come true in time");
            return false;
        }
        lane.waiting = !holds;
    }
    return !lane.waiting;
}

ScriptRunner::Outcome ScriptRunner::Run(const ScriptStep& step, Lane& lane)
{
    const wxArrayString words = Resolved(step.words);
    const wxString& verb = words[0];
    MachinePanel& panel = bench.Panel();
    int32_t code = 0;
    auto done = [](const wxString& why) {
        return why.empty() ? Outcome{Outcome::Done, ""} : Outcome{Outcome::Failed, why};
    };
    if (verb == "press" || verb == "release" || verb == "click") {
        if (words.size() != 2 || !ToCode(words[1], code))
            return {Outcome::Failed, verb + " takes one control code"};
        return done(verb == "press" ? panel.Hold(code) : verb == "release" ? panel.Let(code) : panel.Click(code));
    }
    if (verb == "set") {
        if (words.size() != 3 || !ToCode(words[1], code) || (words[2] != "on" && words[2] != "off"))
            return {Outcome::Failed, "set takes a check box's code and on or off"};
        return done(panel.SetCheck(code, words[2] == "on"));
    }
    if (verb == "edit") {
        double value = 0.0;
        if (words.size() != 3 || !ToCode(words[1], code) || !ToNumber(words[2], value))
            return {Outcome::Failed, "edit takes a control code and a number"};
        return done(panel.Enter(code, value));
    }
    if (verb == "mdi")
        return words.size() == 2 ? done(panel.SendMdi(words[1])) : Outcome{Outcome::Failed, "mdi takes one text"};
    if (verb == "post")
        return done(panel.PressPost());
    if (verb == "plugin" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
        bench.SwitchPlugin(words[1] == "on");
        return {Outcome::Done, ""};
    }
    if (verb == "wait" || verb == "polls") {
        double amount = 0.0;
        if (words.size() != 2 || !ToNumber(words[1], amount))
            return {Outcome::Failed, verb + " takes one number"};
        lane.deadline = wxGetLocalTimeMillis() + static_cast<long>(amount);
        lane.pollsAwaited = bench.Polls() + static_cast<long>(amount);
        return {Outcome::Waiting, ""};
    }
    if (verb == "until") {
        const size_t end = CheckEnd(words);
        double seconds = kDefaultWithinSeconds;
        if (end < words.size() && (end + 1 >= words.size() || !ToNumber(words[end + 1], seconds)))
            return {Outcome::Failed, "within takes a number of seconds"};
        lane.deadline = wxGetLocalTimeMillis() + static_cast<long>(seconds * 1000);
        return {Outcome::Waiting, ""};
    }
    if (verb == "expect") {
        wxString why;
        const bool holds = Check(words, 1, why);
        if (!why.empty())
            return {Outcome::Failed, why};
        return holds ? Outcome{Outcome::Done, ""} : Outcome{Outcome::Failed, "not so"};
    }
    if (verb == "answer")
        return RunAnswer(step);
    if (verb == "inside")
        return RunInsideLink(step);
    if (verb == "keep") {
        // From a control, or from the simulator's own view of the machine.
        const bool machine = words.size() >= 3 && words[2] == "machine";
        const size_t decimalsAt = machine ? 4 : 3;
        long decimals = 6;
        if (words.size() < decimalsAt || words.size() > decimalsAt + 1 || (!machine && !ToCode(words[2], code)) ||
            (words.size() == decimalsAt + 1 &&
             (!words[decimalsAt].ToLong(&decimals) || decimals < 0 || decimals > 17)))
            return {Outcome::Failed, "keep takes a name, a control code or machine and a key, and, if wanted, a "
                                     "number of decimals"};
        double value = 0.0;
        if (machine) {
            wxString view;
            if (!bench.Controller().Command("machine", view).empty() || !MachineReading(view, words[3], value))
                return {Outcome::Failed, "keep: the simulator's machine view has no " + words[3]};
        } else {
            value = panel.State(code).value;
        }
        kept[words[1]] = wxString::FromCDouble(value, static_cast<int>(decimals));
        bench.Log().Line(wxString::Format("script: %s is %s", words[1], kept[words[1]]));
        return {Outcome::Done, ""};
    }
    if (verb == "controller")
        return RunController(words);
    if (verb == "tool")
        return RunTool(words);
    if (verb == "screenshot") {
        if (words.size() != 3)
            return {Outcome::Failed, "screenshot takes what (window, panel, view, screen) and a file"};
        return done(bench.Screenshot(words[1], words[2]));
    }
    if (verb == "note") {
        bench.Log().Line("== " + wxJoin(wxArrayString(words.begin() + 1, words.end()), ' ', '\0') + " ==");
        return {Outcome::Done, ""};
    }
    if (verb == "quit") {
        finished = true;
        timer.Stop();
        bench.Log().Line("script: quit");
        bench.Quit(0);
        return {Outcome::Done, ""};
    }
    return {Outcome::Failed, "unknown step"};
}

// answer "TITLE" ok|cancel [shot FILE] [then STEP [then STEP...]]: the steps
// after "then" run with the box open, before its button is clicked; they are
// taken as written, so that a "$name" stands for what was kept by then.
ScriptRunner::Outcome ScriptRunner::RunAnswer(const ScriptStep& step)
{
    const wxArrayString& words = step.words;
    const Outcome misshaped = {Outcome::Failed, "answer takes a dialog title, ok or cancel, then [shot FILE] "
                                                "and steps each after \"then\""};
    if (words.size() < 3 || (words[2] != "ok" && words[2] != "cancel"))
        return misshaped;
    size_t at = 3;
    wxString shot;
    if (at < words.size() && words[at] == "shot") {
        if (at + 1 >= words.size())
            return misshaped;
        shot = words[at + 1];
        at += 2;
    }
    std::deque<ScriptStep> boxSteps;
    if (!ThenSteps(words, at, step.line, boxSteps))
        return misshaped;
    std::function<bool()> ready;
    if (!shot.empty() || !boxSteps.empty()) {
        ready = [this, shot, boxSteps, started = false]() mutable {
            if (!started) {
                started = true;
                if (!shot.empty())
                    bench.Screenshot("screen", shot);
                inBox.steps.insert(inBox.steps.end(), boxSteps.begin(), boxSteps.end());
            }
            return !inBox.Busy();
        };
    }
    bench.Dialogs().Arm(words[1], words[2] == "ok" ? DialogAnswerer::Answer::Ok : DialogAnswerer::Answer::Cancel,
                        ready);
    return {Outcome::Done, ""};
}

// inside link up|down then STEP [then STEP...]: the steps run in turn inside
// the plug-in's next link notification of that kind, as a host that acts
// there does; none of them may wait, since the notification does not return
// to the plug-in before they are over.
ScriptRunner::Outcome ScriptRunner::RunInsideLink(const ScriptStep& step)
{
    const wxArrayString& words = step.words;
    std::deque<ScriptStep> steps;
    if (words.size() < 5 || words[1] != "link" || (words[2] != "up" && words[2] != "down") ||
        !ThenSteps(words, 3, step.line, steps))
        return {Outcome::Failed, "inside takes link up or down, then steps each after \"then\""};
    for (const ScriptStep& armed : steps) {
        const wxString& verb = armed.words[0];
        if (verb == "wait" || verb == "polls" || verb == "until" || verb == "inside")
            return {Outcome::Failed, "a step inside a link notification cannot wait: " + verb};
    }
    inLinkNotice = steps;
    linkNoticeUp = words[2] == "up";
    return {Outcome::Done, ""};
}

void ScriptRunner::OnLinkNotice(bool linked)
{
    if (finished || inLinkNotice.empty() || linked != linkNoticeUp)
        return;
    // Taken off first: a step may bring the next notification, nested.
    const std::deque<ScriptStep> steps = std::move(inLinkNotice);
    inLinkNotice.clear();
    bench.Log().Line(wxString("script: inside the link notification (") + (linked ? "up" : "down") + ")");
    Lane none;
    for (const ScriptStep& step : steps) {
        const Outcome outcome = Run(step, none);
        if (outcome.kind == Outcome::Failed) {
            Fail(step, outcome.message);
            return;
        }
    }
}

ScriptRunner::Outcome ScriptRunner::RunController(const wxArrayString& words)
{
    SimulatorControl& controller = bench.Controller();
    if (words.size() < 2)
        return {Outcome::Failed, "controller takes start, stop, kill or cmd"};
    wxString why;
    if (words[1] == "start") {
        why = controller.Start();
    } else if (words[1] == "stop") {
        why = controller.Stop();
    } else if (words[1] == "kill") {
        why = controller.Kill();
    } else if (words[1] == "cmd" && words.size() > 2) {
        wxString answer;
        why = controller.Command(wxJoin(wxArrayString(words.begin() + 2, words.end()), ' ', '\0'), answer);
        if (why.empty() && !answer.empty())
            bench.Log().Line("controller answers: " + answer);
    } else {
        return {Outcome::Failed, "controller takes start, stop, kill or cmd"};
    }
    if (why.empty())
        bench.Log().Line("user: controller " + words[1]);
    return why.empty() ? Outcome{Outcome::Done, ""} : Outcome{Outcome::Failed, why};
}

ScriptRunner::Outcome ScriptRunner::RunTool(const wxArrayString& words)
{
    long number = 0;
    if (words.size() >= 3 && words[1] == "remove" && words[2].ToLong(&number)) {
        const wxString why = bench.Tools().RemoveTool(static_cast<int>(number));
        return why.empty() ? Outcome{Outcome::Done, ""} : Outcome{Outcome::Failed, why};
    }
    double diameter = 0.0, length = std::nan("");
    const bool shaped = words.size() >= 5 && words[1] == "set" && words[2].ToLong(&number) &&
                        ToNumber(words[4], diameter) && (words.size() == 5 || (words.size() == 6 && ToNumber(words[5], length)));
    if (!shaped)
        return {Outcome::Failed, "tool takes: set N \"name\" diameter [length], or remove N"};
    const wxString why = bench.Tools().SetTool(static_cast<int>(number), words[3], diameter, length);
    return why.empty() ? Outcome{Outcome::Done, ""} : Outcome{Outcome::Failed, why};
}

bool ScriptRunner::Check(const wxArrayString& all, size_t first, wxString& why)
{
    const wxArrayString words(all.begin() + first, all.begin() + CheckEnd(all));
    why.clear();
    if (words.size() < 2) {
        why = "a check needs a subject and a condition";
        return false;
    }
    const wxString& subject = words[0];
    const wxString& condition = words[1];
    if (subject == "link")
        return bench.Linked() == (condition == "up");
    if (subject == "line")
        return Compare(bench.CurrentLine(), words, 1, why);
    if (subject == "controller")
        return bench.Controller().Running() == (condition == "running");
    if (subject == "plugin")
        return bench.InPlugin() == (condition == "busy");
    if (subject == "dialog") {
        if (words.size() != 4 || words[2] != "contains") {
            why = "dialog takes a title, contains and a text";
            return false;
        }
        const std::vector<SeenDialog>& seen = bench.Dialogs().Seen();
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->title == words[1])
                return it->text.Contains(words[3]);
        return false;
    }
    if (subject == "host-tool") {
        long number = 0;
        if (words.size() < 5 || !condition.ToLong(&number) || (words[2] != "diameter" && words[2] != "length")) {
            why = "host-tool takes a number, diameter or length, and a number check";
            return false;
        }
        const RoundTool* tool = HostTool(static_cast<int>(number));
        if (!tool || (words[2] == "length" && !tool->IsKindOf(wxCLASSINFO(RotaryTool))))
            return false;
        const double actual = words[2] == "length" ? static_cast<const RotaryTool*>(tool)->length.GetFloat(true)
                                                   : tool->diameter.GetFloat(true);
        return Compare(actual, words, 3, why);
    }
    if (subject == "machine" || subject == "controller-tool" || subject == "trace") {
        wxString answer;
        const bool machine = subject == "machine";
        const wxString request = subject == "controller-tool" ? "CncGetToolData " + condition : subject;
        const wxString failed = bench.Controller().Command(request, answer);
        if (!failed.empty()) {
            // A controller that is not there fails the check, not the script;
            // a trace never begun fails the script.
            if (subject == "trace" && answer.StartsWith("error"))
                why = "no trace: controller cmd trace start begins one";
            return false;
        }
        if (subject == "trace")
            return TraceHolds(answer, wxArrayString(words.begin() + 1, words.end()), why);
        if (machine && condition == "at") {
            double state = 0.0;
            if (words.size() != 3 || words[2] != "rest" || !MachineReading(answer, "state", state)) {
                why = "machine at rest takes nothing more";
                return false;
            }
            return SimState::AtRest(static_cast<int32_t>(state));
        }
        if (machine)
            return ReadingHolds(answer, wxArrayString(words.begin() + 1, words.end()), why);
        const wxString hex = answer.AfterLast(' ');
        std::string bytes;
        if (words.size() >= 4 && words[2] == "name" && ToolRecordField(hex, 4, 80, bytes))
            return wxString::FromUTF8(bytes.c_str()) == words[3];
        double diameter = 0.0;
        if (words.size() >= 5 && words[2] == "diameter" && ToolRecordField(hex, 84, 8, bytes)) {
            std::memcpy(&diameter, bytes.data(), sizeof diameter);
            return Compare(diameter, words, 3, why);
        }
        why = "controller-tool takes a number, then name \"text\" or diameter and a number check";
        return false;
    }
    int32_t code = 0;
    if (!ToCode(subject, code)) {
        why = "unknown check subject " + subject;
        return false;
    }
    const ControlState state = bench.Panel().State(code);
    if (condition == "enabled" || condition == "disabled")
        return state.enabled == (condition == "enabled");
    if ((condition == "text" || condition == "contains") && words.size() == 3)
        return condition == "text" ? state.text == words[2] : state.text.Contains(words[2]);
    if (condition == "value" || condition == "above" || condition == "below")
        return Compare(state.value, words, 1, why);
    if (condition == "shows")
        return Compare(state.shown, words, 2, why);
    why = "unknown condition " + condition;
    return false;
}
