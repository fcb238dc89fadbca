#include "core/engine/SwitcherDecoder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

namespace {

struct Case {
    std::string message;
    std::string expected;
};

std::string blanks(int n)
{
    return std::string(static_cast<std::size_t>(n), ' ');
}

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << '"' << c.message << '"';
}

class SwitcherDecoderTest : public ::testing::TestWithParam<Case> {};

TEST_P(SwitcherDecoderTest, Decodes)
{
    EXPECT_EQ(tvx::decodeSwitcherMessage(GetParam().message), GetParam().expected);
}

// Each message is followed by its expected text. Positions count from 1:
// 2 is the type, 3 the bus digit, 4 to 8 the data.
INSTANTIATE_TEST_SUITE_P(Messages, SwitcherDecoderTest, ::testing::Values(
    // No data, unknown types.
    Case{"", "Decode Fail: No Data"},
    Case{"x", "Unknown switcher message type"},
    Case{"xA0", "Unknown switcher message type"},
    Case{"xb0", "Unknown switcher message type"},
    Case{"xG000000", "Unknown switcher message type"},

    // Type 0: the rest of the message is never looked at.
    Case{"x0", "Switcher ID"},
    Case{"x0ZZ junk!!", "Switcher ID"},

    // Types 1 and 2: output pattern of positions 6 to 8.
    Case{"x1000C0C", "SetRowA DoutHL" + blanks(6) + "32" + blanks(2)},
    Case{"x1000C0C!!!", "SetRowA DoutHL" + blanks(6) + "32" + blanks(2)},
    Case{"x1700FFF", "Unknown Bus H HL9876543210"},
    Case{"x2300801", "PulseRowD Dout" + blanks(11) + "0"},   // bit 1 alone is not HL
    Case{"x2A00C00", "Unknown Bus K HL" + blanks(10)},
    Case{"x100C0", "Decode Fail: x100C0"},                   // position 8 missing

    // Type 3: pulse timing of positions 5 to 6.
    Case{"x31.14", "Set Bus B Pulse Timing 20 ms"},
    Case{"x300ff", "Set Bus A Pulse Timing 255 ms"},
    Case{"x390FF", "Unknown Bus J Set Pulse Timing 255"},

    // Type 4: 8 channels of positions 5 to 6, crosspoint flags of position 4.
    Case{"x41081", "SetBusB Ch 1" + blanks(6) + "8" + blanks(5)},
    Case{"x43FFF", "SetBusD Ch 12345678 XxYy"},
    Case{"x4E5C3", "Unknown Bus O 12    78 x y"},
    Case{"x400G1", "Decode Fail: x400G1"},
    Case{"x410", "Decode Fail: x410"},
    Case{"x4G081", "Decode Fail: x4G081"},                   // bus digit must be hexadecimal

    // Types 5 and 8: queries, no data.
    Case{"x53", "Query Bus D Status"},
    Case{"x57", "Unknown Bus H Query Bus Status"},
    Case{"x5", "Unknown Bus Z Query Bus Status"},
    Case{"x5F", "Unknown Bus P Query Bus Status"},
    Case{"x5a", "Unknown Bus Z Query Bus Status"},
    Case{"x82", "Query Bus C Input Status"},
    Case{"x8G", "Unknown Bus Z Query Input"},

    // Types 6 and 7: input letters of positions 4 to 8.
    Case{"x60A0001", "SetAinHi J H" + blanks(16) + "0"},
    Case{"x7100E00", "SetBinLo " + blanks(8) + "BA9" + blanks(9)},
    Case{"x6C80000", "Unknown Bus M J" + blanks(19)},
    Case{"x6Z00001", "Decode Fail: x6Z00001"},

    // Type 9: 16 channels of positions 5 to 8.
    Case{"x93A807F", "SetBusD Ch 1" + blanks(8) + "10111213141516 X Y "},
    Case{"x93a807f", "SetBusD Ch 1" + blanks(8) + "10111213141516 X Y "},
    Case{"x9B0FFFF", "Unknown Bus L 12345678910111213141516    "},

    // Type C: first input number, internal from input bit 9 on.
    Case{"xC080000", "BusA Din 19  [ 19 ]"},
    Case{"xC200080", "Internal 47 [ BusC Din 07 ]"},
    Case{"xC001000", "BusA Din 12  [ 12 ]"},                 // bit 8: last not internal
    Case{"xc300801", "Internal 71 [ BusD Din 11 00 ]"},      // bit 9: first internal
    Case{"xC100000", "BusB Din  [ -1 ]"},
    Case{"xC580001", "Unknown Bus F Din 19 00 "},

    // Type D: input numbers.
    Case{"xD100003", "BusB Din Hi 01 00 "},
    Case{"xd9F0000", "Unknown Bus J Din 19 18 17 16 "},

    // Type E: input levels.
    Case{"xE2C0001", "Input State BusC HH" + std::string(17, 'L') + "H"},
    Case{"xe400000", "Unknown Bus E " + std::string(20, 'L')},
    Case{"xE20000", "Decode Fail: xE20000"},

    // Type F: 8 channels when positions 7 to 8 are "00", else 16.
    Case{"xF1A8100", "StsBusB Ch 1" + blanks(6) + "8 X Y "},
    Case{"xF1A8101", "StsBusB Ch 1" + blanks(6) + "8" + blanks(7) + "16 X Y "},
    Case{"xF1A81", "Decode Fail: xF1A81"},
    Case{"xf7A81", "Unknown Bus H 1" + blanks(6) + "8X Y "}
));

} // namespace
