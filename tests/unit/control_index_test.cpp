// The registry's index by code must give exactly the slots a scan of the
// registry in slot order would give, as the host sees them pushed.
#include <climits>
#include <random>

#include "tests/support/korvex_fixture.h"

namespace {
// A full registry: duplicates, neighbours, negative codes, codes 10000 apart
// and the ends of the integer range.
std::vector<int32_t> MixedCodes()
{
    std::vector<int32_t> codes = {2010, 12010, -2010, 2010, 1001, 11001, -1001, 0, INT_MAX, INT_MIN, 3004, 3004};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(codes.size()) - 1);
    std::uniform_int_distribution<int32_t> any(-30000, 30000);
    while (codes.size() < static_cast<size_t>(kControlSlotCount))
        codes.push_back(random() % 3 == 0 ? codes[pick(random)] : any(random));
    return codes;
}

std::vector<int32_t> ScannedSlots(const std::vector<int32_t>& codes, int32_t code)
{
    std::vector<int32_t> slots;
    for (size_t slot = 0; slot < codes.size(); ++slot)
        if (codes[slot] == code)
            slots.push_back(static_cast<int32_t>(slot));
    return slots;
}

// The slots the host was told a value of, in order.
std::vector<int32_t> PushedSlots(const RecordingHost& host)
{
    std::vector<int32_t> pushed;
    for (const RecordedRequest& request : host.WithOp(NotifyOp))
        if (request.intValue >= NotifyValueBase)
            pushed.push_back(request.intValue - NotifyValueBase);
    return pushed;
}

using ControlRegistryIndex = KorvexFixture;
}  // namespace

TEST_F(ControlRegistryIndex, ChainsMatchAScanInSlotOrder)
{
    const std::vector<int32_t> codes = MixedCodes();
    for (int32_t code : codes)
        ASSERT_EQ(0, korvex->OnNotify(EventRegister, code));

    std::vector<int32_t> asked = codes;
    for (int32_t absent : {1, -1, 2011, 22010, INT_MAX - 1, INT_MIN + 1})
        asked.push_back(absent);
    // Each push goes to the chain of its code, in the chain's order; a new
    // value each time, so that every slot of the chain is told.
    double value = 2.0;
    for (int32_t code : asked) {
        host.Clear();
        Inner().panel.SetValue(code, ++value);
        EXPECT_EQ(ScannedSlots(codes, code), PushedSlots(host)) << code;
    }
}

TEST_F(ControlRegistryIndex, PushesReachEverySlotOfTheExactCode)
{
    const std::vector<int32_t> codes = MixedCodes();
    for (int32_t code : codes)
        ASSERT_EQ(0, korvex->OnNotify(EventRegister, code));
    for (int32_t code : {2010, 1001, 11001, INT_MIN, 3004, 5}) {
        SCOPED_TRACE(code);
        host.Clear();
        Inner().panel.SetValue(code, 0.0);
        Inner().panel.SetValue(code, 0.0);
        EXPECT_EQ(ScannedSlots(codes, code), PushedSlots(host));
        const size_t notHomed = code == 1001 ? ScannedSlots(codes, 1001).size() * ScannedSlots(codes, 3004).size() : 0;
        EXPECT_EQ(notHomed, host.WithOp(SetStringOp).size());
    }
}
