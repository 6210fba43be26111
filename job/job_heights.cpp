#include "job/job_heights.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <wx/crt.h>

#include "job/job_codes.h"

namespace {
constexpr size_t kChunkBytes = 1 << 18;
// The longest line a job may have, line end not counted: a longer one is no
// G-code a post writes, and holding it would cost without bound.
constexpr size_t kLineBytes = 4096;
// What a line not ended at a chunk's end carries into the next: its text and
// a CR whose LF may follow.
constexpr size_t kCarryBytes = kLineBytes + 1;

enum CharKind : uint8_t { kOther, kBlank, kLetter, kDigit, kPoint, kSign, kComment, kLineComment, kLineEnd };
constexpr std::array<uint8_t, 256> kCharKinds = [] {
    std::array<uint8_t, 256> kinds{};
    kinds[' '] = kinds['\t'] = kBlank;
    for (size_t c = 'a'; c <= 'z'; ++c)
        kinds[c] = kinds[c - 'a' + 'A'] = kLetter;
    for (size_t c = '0'; c <= '9'; ++c)
        kinds[c] = kDigit;
    kinds['.'] = kPoint;
    kinds['+'] = kinds['-'] = kSign;
    kinds['('] = kComment;
    kinds[';'] = kLineComment;
    kinds['\r'] = kinds['\n'] = kLineEnd;
    return kinds;
}();
uint8_t KindOf(char c) { return kCharKinds[static_cast<unsigned char>(c)]; }

// The words whose values a height may rest on; the others are only read
// past.
enum Slot : int8_t { kNoSlot = -1, kX, kY, kZ, kA, kB, kC, kI, kJ, kK, kR };
constexpr uint32_t Bit(Slot slot) { return 1u << slot; }
constexpr uint32_t EffectBit(CodeEffect effect) { return 1u << static_cast<unsigned>(effect); }
constexpr uint32_t kArcWords = Bit(kI) | Bit(kJ) | Bit(kK) | Bit(kR);
constexpr std::array<int8_t, 26> kSlotOfLetter = [] {
    std::array<int8_t, 26> slots{};
    for (int8_t& slot : slots)
        slot = kNoSlot;
    const char letters[] = "xyzabcijkr";
    for (int8_t slot = 0; letters[slot] != '\0'; ++slot)
        slots[static_cast<size_t>(letters[slot] - 'a')] = slot;
    return slots;
}();

// The scan reads a line up to the line end that follows it: every loop
// stops at a character of another kind without a bound of its own.
const char* SkipBlanks(const char* at)
{
    while (KindOf(*at) == kBlank)
        ++at;
    return at;
}

// Two at a time: the figures of a number are most of a job's text.
const char* SkipFigures(const char* at)
{
    for (;; at += 2) {
        if (KindOf(at[0]) != kDigit)
            return at;
        if (KindOf(at[1]) != kDigit)
            return at + 1;
    }
}

// Past a word's number: blanks, a sign, blanks, figures with at most one
// point. Null where there is no such number.
const char* SkipNumber(const char* at)
{
    if (KindOf(*at) != kDigit) {
        at = SkipBlanks(at);
        if (KindOf(*at) == kSign)
            at = SkipBlanks(at + 1);
    }
    const char* whole = at;
    at = SkipFigures(at);
    if (*at != '.')
        return at != whole ? at : nullptr;
    const char* fraction = at + 1;
    at = SkipFigures(fraction);
    return at != fraction || fraction - 1 != whole ? at : nullptr;
}

// A number that SkipNumber has read past. Up to 15 figures, the quotient of
// two exact doubles is the correctly rounded value; longer numbers take the
// library's conversion.
bool ReadNumber(const char* at, const char* end, double& value)
{
    at = SkipBlanks(at);
    const bool negative = *at == '-';
    if (KindOf(*at) == kSign)
        at = SkipBlanks(at + 1);
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    uint64_t figures = 0;
    const char* point = nullptr;
    for (const char* c = at; c < end; ++c) {
        if (*c == '.')
            point = c;
        else
            figures = figures * 10 + static_cast<unsigned>(*c - '0');
    }
    const ptrdiff_t decimals = point != nullptr ? end - point - 1 : 0;
    if (end - at - (point != nullptr) <= 15) {
        value = static_cast<double>(figures) / kTens[decimals];
    } else {
        const std::from_chars_result read = std::from_chars(at, end, value, std::chars_format::fixed);
        if (read.ec != std::errc() || read.ptr != end)
            return false;
    }
    value = negative ? -value : value;
    return true;
}

// A number of nothing but zeros.
bool IsZero(std::string_view number)
{
    return number.find_first_of("123456789") == std::string_view::npos;
}

// One line's words, as the scan reads them before it carries the line out.
struct Block {
    uint32_t given;                                              // the slots with a word
    std::array<std::string_view, 10> words;                      // their numbers, where given
    std::array<uint16_t, static_cast<size_t>(CodeGroup::Count)> codes;  // each group's code key plus 1, 0 for none
    std::array<CodeEffect, static_cast<size_t>(CodeGroup::Count)> groupEffects;  // where a code is
    uint32_t effects;                                            // the effects of the line's codes, by EffectBit

    void Clear()
    {
        given = 0;
        codes = {};
        effects = 0;
    }
    bool Has(CodeEffect effect) const { return (effects & EffectBit(effect)) != 0; }
    bool Has(Slot slot) const { return (given & Bit(slot)) != 0; }
    CodeEffect Effect(CodeGroup group) const { return groupEffects[static_cast<size_t>(group)]; }
    bool HasCode(CodeGroup group) const { return codes[static_cast<size_t>(group)] != 0; }
};

// The scan so far: the heights found, the job's modes and where its Z stands.
class HeightScan {
public:
    // Reads the whole lines of `text` and, when `last`, the rest; gives how
    // many bytes at its end are no whole line yet. text[size] is the scan's
    // to write. Once the heights can no longer be told, Failed() is true.
    size_t Feed(char* text, size_t size, bool last);
    bool Failed() const { return failed; }
    JobHeights Result() const { return failed ? JobHeights() : heights; }

private:
    enum class LineEnds { NotYet, LfOrCrLf, LoneCr };

    bool Fail()
    {
        failed = true;
        return false;
    }
    // The line from `at`: past its line end; `at` itself where the line goes
    // on in the next text; null where the heights can no longer be told.
    const char* Line(const char* at);
    // The line from `start` has come to a line end at `at`; with `words`,
    // they are carried out.
    const char* LineEnd(const char* start, const char* at, bool words);
    const char* Code(char letter, const char* at);
    const char* Word(char letter, const char* at);
    bool CarryOut();
    bool Value(Slot slot, double& value) const
    {
        const std::string_view word = block.words[static_cast<size_t>(slot)];
        return ReadNumber(word.data(), word.data() + word.size(), value);
    }
    bool Height(double height, bool machine);
    // The work Z where the tool stands; false where it is unknown.
    bool StandingZ(double& value);
    bool Move();
    bool Arc();
    bool Cycle();

    JobHeights heights{true, kNoHeight, kNoHeight};
    bool failed = false;
    LineEnds lineEnds = LineEnds::NotYet;
    const char* textEnd = nullptr;  // of the text being fed
    bool lastText = false;
    Block block{};

    CodeEffect motion = CodeEffect::Straight;
    CodeEffect plane = CodeEffect::PlaneXY;
    bool relative = false;    // G91
    bool retractToR = false;  // G99; the controller's own mode otherwise, taken as G98
    int workOffset = 0;       // the one G54..G59 selected, as the block keeps it; 0 none yet
    bool workHeightSeen = false;
    // The work Z where the tool stands: unknown before the first Z word; a
    // Z that could not raise the heights is kept as its text until a height
    // rests on it, and read before the text it lies in is read over.
    enum class ZState : uint8_t { Unknown, Value, Text };
    ZState zState = ZState::Unknown;
    double z = 0.0;
    std::string_view zText;
    bool cycleRKnown = false;
    double cycleR = 0.0;
};

// A G or M code, known only as the table writes it.
const char* HeightScan::Code(char letter, const char* at)
{
    if (KindOf(*at) == kBlank)
        at = SkipBlanks(at);
    unsigned number = 0;
    const char* figures = at;
    for (; KindOf(*at) == kDigit; ++at) {
        number = number * 10 + static_cast<unsigned>(*at - '0');
        if (number >= kCodeNumbers)
            return nullptr;
    }
    if (at == figures)
        return nullptr;
    int tenth = -1;
    if (*at == '.') {
        if (KindOf(*++at) != kDigit)
            return nullptr;
        tenth = *at++ - '0';
    }
    if (KindOf(*at) == kDigit || KindOf(*at) == kPoint)
        return nullptr;
    const size_t key = CodeKey(static_cast<char>(letter - 'a' + 'A'), number, tenth);
    const uint8_t entry = kCodeLookup[key];
    if (entry == 0)
        return nullptr;
    const CodeEffect effect = static_cast<CodeEffect>(entry - 1);
    const size_t group = static_cast<size_t>(GroupOf(effect));
    if (group != 0) {
        const uint16_t code = static_cast<uint16_t>(key + 1);
        if (block.codes[group] != 0 && block.codes[group] != code)
            return nullptr;
        block.codes[group] = code;
        block.groupEffects[group] = effect;
    }
    block.effects |= EffectBit(effect);
    return at;
}

// Any other word: read past, and kept where a height may rest on it. The
// same one twice on a line would leave the controller to choose.
const char* HeightScan::Word(char letter, const char* at)
{
    const char* number = at;
    at = SkipNumber(at);
    const int8_t slot = kSlotOfLetter[static_cast<size_t>(letter - 'a')];
    if (at == nullptr || slot == kNoSlot)
        return at;
    if (block.Has(static_cast<Slot>(slot)))
        return nullptr;
    block.given |= Bit(static_cast<Slot>(slot));
    block.words[static_cast<size_t>(slot)] = std::string_view(number, static_cast<size_t>(at - number));
    return at;
}

const char* HeightScan::Line(const char* at)
{
    const char* const start = at;
    block.Clear();
    at = SkipBlanks(at);
    // A tape mark, alone on its line.
    if (*at == '%') {
        at = SkipBlanks(at + 1);
        return KindOf(*at) == kLineEnd ? LineEnd(start, at, false) : nullptr;
    }
    // Block delete: the line counts as run.
    if (*at == '/')
        ++at;
    for (;;) {
        const uint8_t kind = KindOf(*at);
        if (kind == kLetter) {
            const char letter = static_cast<char>(*at++ | 0x20);
            at = letter == 'g' || letter == 'm' ? Code(letter, at) : Word(letter, at);
            if (at == nullptr)
                return nullptr;
            at = SkipBlanks(at);
        } else if (kind == kBlank) {
            ++at;
        } else if (kind == kComment) {
            // Up to its close on the same line.
            for (++at; *at != ')'; ++at)
                if (KindOf(*at) == kLineEnd)
                    return at == textEnd && !lastText ? start : nullptr;
            ++at;
        } else if (kind == kLineComment) {
            while (KindOf(*at) != kLineEnd)
                ++at;
            return LineEnd(start, at, true);
        } else {
            return kind == kLineEnd ? LineEnd(start, at, true) : nullptr;
        }
    }
}

const char* HeightScan::LineEnd(const char* start, const char* at, bool words)
{
    // The text ends here: the line goes on in the next one, or this is
    // the file's end.
    const char* next = at + 1;
    if (at == textEnd) {
        if (!lastText)
            return start;
        next = textEnd;
    } else if (lineEnds == LineEnds::LoneCr) {
        if (*at != '\r')
            return nullptr;
    } else if (*at == '\r') {
        // Only as the CR of a CR LF.
        if (next == textEnd)
            return lastText ? nullptr : start;
        if (*next++ != '\n')
            return nullptr;
    }
    if (static_cast<size_t>(at - start) > kLineBytes || (words && !CarryOut()))
        return nullptr;
    return next;
}

bool HeightScan::Height(double height, bool machine)
{
    if (!std::isfinite(height))
        return false;
    double& highest = machine ? heights.machineZ : heights.workZ;
    highest = std::max(highest, height);
    workHeightSeen = workHeightSeen || !machine;
    return true;
}

// The line's codes in the controller's order, then its move.
bool HeightScan::CarryOut()
{
    // Most lines: a straight move, with no other code than those that leave
    // the heights alone.
    constexpr uint32_t kPlain = EffectBit(CodeEffect::None) | EffectBit(CodeEffect::Straight);
    if ((block.effects & ~kPlain) == 0 && !relative) {
        if (block.HasCode(CodeGroup::Motion)) {
            motion = CodeEffect::Straight;
            cycleRKnown = false;
        }
        if (motion == CodeEffect::Straight)
            return Move();
    }
    if (block.HasCode(CodeGroup::Plane))
        plane = block.Effect(CodeGroup::Plane);
    if (block.HasCode(CodeGroup::Distance))
        relative = block.Effect(CodeGroup::Distance) == CodeEffect::Relative;
    if (block.HasCode(CodeGroup::Retract))
        retractToR = block.Effect(CodeGroup::Retract) == CodeEffect::RetractToR;
    if (block.HasCode(CodeGroup::WorkOffset)) {
        const int selected = block.codes[static_cast<size_t>(CodeGroup::WorkOffset)];
        if (workOffset != 0 ? workOffset != selected : workHeightSeen)
            return false;
        workOffset = selected;
    }
    if (block.HasCode(CodeGroup::Motion)) {
        motion = block.Effect(CodeGroup::Motion);
        cycleRKnown = cycleRKnown && motion == CodeEffect::Cycle;
    }
    if (block.Has(CodeEffect::ToolLength))
        zState = ZState::Unknown;
    const bool returns = block.HasCode(CodeGroup::Return);
    // Under G91 only the returns by the point where the tool stands.
    if (relative && (returns ? (block.given & kArcWords) != 0 : block.given != 0))
        return false;
    const bool machine = block.Has(CodeEffect::MachineZ);
    if (returns) {
        for (const Slot axis : {kX, kY, kZ, kA, kB, kC})
            if (relative && block.Has(axis) && !IsZero(block.words[static_cast<size_t>(axis)]))
                return false;
        double intermediate = 0.0;
        if (!relative && block.Has(kZ) && !(Value(kZ, intermediate) && Height(intermediate, machine)))
            return false;
        zState = ZState::Unknown;
    } else if (block.given != 0) {
        if (machine && motion != CodeEffect::Straight)
            return false;
        // A cycle in another plane drills along X or Y, and its R is no Z.
        const bool inPlaneXY = plane == CodeEffect::PlaneXY;
        const bool moved = motion == CodeEffect::Cycle                ? inPlaneXY && Cycle()
                           : motion == CodeEffect::Arc && !inPlaneXY ? Arc()
                                                                     : Move();
        if (!moved)
            return false;
    }
    if (block.Has(CodeEffect::ToolChange))
        zState = ZState::Unknown;
    return true;
}

bool HeightScan::StandingZ(double& value)
{
    if (zState == ZState::Text) {
        if (!ReadNumber(zText.data(), zText.data() + zText.size(), z))
            return Fail();
        zState = ZState::Value;
    }
    value = z;
    return zState == ZState::Value;
}

// A straight move, an arc in the XY plane or a probe: the target's Z.
bool HeightScan::Move()
{
    if (!block.Has(kZ))
        return true;
    const bool machine = block.Has(CodeEffect::MachineZ);
    const std::string_view word = block.words[kZ];
    // A Z below 0 cannot raise a highest Z of 0 or more: its number is read
    // only where a later line's height rests on it.
    if (word[0] == '-' && (machine ? heights.machineZ : heights.workZ) >= 0.0 && motion != CodeEffect::Probe) {
        workHeightSeen = workHeightSeen || !machine;
        zState = machine ? ZState::Unknown : ZState::Text;
        zText = word;
        return true;
    }
    double target = 0.0;
    if (!Value(kZ, target) || !Height(target, machine))
        return false;
    // A machine Z leaves the work Z to the offsets; a probe may stop
    // anywhere up to its target.
    double standing = 0.0;
    if (machine) {
        zState = ZState::Unknown;
    } else if (motion != CodeEffect::Probe) {
        z = target;
        zState = ZState::Value;
    } else if (StandingZ(standing)) {
        z = std::max(standing, target);
    }
    return !failed;
}

// An arc in the XZ or YZ plane goes up to the top of its circle: with R, at
// most 2 |R| above its higher end; by its centre, the centre's Z plus the
// radius.
bool HeightScan::Arc()
{
    double start = 0.0;
    if (!StandingZ(start))
        return false;
    double end = start;
    if (block.Has(kZ) && !Value(kZ, end))
        return false;
    const Slot across = plane == CodeEffect::PlaneXZ ? kI : kJ;
    double top = 0.0;
    if (block.Has(kR)) {
        double radius = 0.0;
        if (block.Has(across) || block.Has(kK) || !Value(kR, radius))
            return false;
        top = std::max(start, end) + 2.0 * std::fabs(radius);
    } else {
        double i = 0.0, k = 0.0;
        if (!(block.Has(across) || block.Has(kK)) || (block.Has(across) && !Value(across, i)) ||
            (block.Has(kK) && !Value(kK, k)))
            return false;
        top = start + k + std::hypot(i, k);
    }
    z = end;
    zState = ZState::Value;
    return Height(std::max(top, end), false);
}

// A drilling cycle: down to its Z and back to its R, or in G98 to the Z it
// started from, which has to be known.
bool HeightScan::Cycle()
{
    double start = 0.0, bottom = 0.0;
    if (!StandingZ(start) && (failed || !retractToR))
        return false;
    if (block.Has(kR)) {
        if (!Value(kR, cycleR) || !Height(cycleR, false))
            return false;
        cycleRKnown = true;
    }
    if (block.Has(kZ) && !(Value(kZ, bottom) && Height(bottom, false)))
        return false;
    if (retractToR) {
        zState = cycleRKnown ? ZState::Value : ZState::Unknown;
        z = cycleR;
    } else if (cycleRKnown) {
        z = std::max(start, cycleR);
    }
    return true;
}

size_t HeightScan::Feed(char* text, size_t size, bool last)
{
    textEnd = text + size;
    lastText = last;
    if (lineEnds == LineEnds::NotYet) {
        // The first line end tells the file's kind; a file without one is
        // one line.
        const char* lf = static_cast<const char*>(std::memchr(text, '\n', size));
        const size_t firstLine = static_cast<size_t>((lf ? lf : textEnd) - text);
        const char* cr = static_cast<const char*>(std::memchr(text, '\r', firstLine));
        if (cr != nullptr && cr + 1 < textEnd)
            lineEnds = cr[1] == '\n' ? LineEnds::LfOrCrLf : LineEnds::LoneCr;
        else if (cr != nullptr && last)
            lineEnds = LineEnds::LoneCr;
        else if (cr == nullptr && (lf != nullptr || last))
            lineEnds = LineEnds::LfOrCrLf;
        else
            return size > kCarryBytes ? (Fail(), 0) : size;
    }
    // Every line stops at a line end, the text's last one at this one.
    const char separator = lineEnds == LineEnds::LoneCr ? '\r' : '\n';
    text[size] = separator;
    const char* at = text;
    while (at < textEnd) {
        const char* next = Line(at);
        // A line cut by the text's end is read whole from the next text,
        // whatever the cut made of its last word.
        if (next == at ||
            (next == nullptr && !last && !std::memchr(at, separator, static_cast<size_t>(textEnd - at))))
            break;
        if (next == nullptr)
            return Fail(), 0;
        at = next;
    }
    const size_t rest = static_cast<size_t>(textEnd - at);
    // The text is read over once this returns.
    double standing = 0.0;
    StandingZ(standing);
    return failed || rest > kCarryBytes ? (Fail(), 0) : rest;
}

// Reads the job in chunks through `read` (into, most bytes; the bytes read,
// or kReadFailed): a line not yet ended is moved to the front, and the next
// chunk read in behind it, with room for the line end that Feed sets after.
constexpr size_t kReadFailed = static_cast<size_t>(-1);
template <typename Read>
JobHeights Scan(Read read)
{
    HeightScan scan;
    std::unique_ptr<char[]> buffer(new char[kCarryBytes + kChunkBytes + 1]);
    size_t carried = 0;
    for (;;) {
        const size_t got = read(buffer.get() + carried, kChunkBytes);
        if (got == kReadFailed)
            return JobHeights();
        const bool last = got < kChunkBytes;
        const size_t held = carried + got;
        carried = scan.Feed(buffer.get(), held, last);
        if (scan.Failed() || last)
            return scan.Result();
        std::memmove(buffer.get(), buffer.get() + held - carried, carried);
    }
}
}  // namespace

JobHeights ScanJobText(std::string_view text)
{
    return Scan([&text](char* into, size_t most) {
        const size_t got = std::min(most, text.size());
        std::memcpy(into, text.data(), got);
        text.remove_prefix(got);
        return got;
    });
}

JobHeights ScanJobFile(const wxString& path)
{
    const std::unique_ptr<FILE, int (*)(FILE*)> file(wxFopen(path, wxT("rb")), std::fclose);
    if (!file)
        return JobHeights();
    return Scan([&file](char* into, size_t most) {
        const size_t got = std::fread(into, 1, most, file.get());
        return std::ferror(file.get()) ? kReadFailed : got;
    });
}
