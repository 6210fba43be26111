// The text form of requests and replies between the controller library, the
// console, the control program and the server: one line each way, words
// separated by blanks. Reals travel with 17 significant digits so they
// arrive bit for bit; texts and records travel as hexadecimal bytes so that
// blanks, line feeds and the bytes behind a terminator survive the trip.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "controller/cnc_vocabulary.h"

using Axes = std::array<double, kCncAxisCount>;

class WireWriter {
public:
    explicit WireWriter(const std::string& first = std::string()) : text(first) {}
    WireWriter& Int(int64_t value);
    WireWriter& Real(double value);
    WireWriter& Reals(const Axes& values);
    WireWriter& Bytes(const void* data, size_t size);
    WireWriter& Text(const std::string& value) { return Bytes(value.data(), value.size()); }
    // A plain word, for replies that people read.
    WireWriter& Word(const std::string& word);
    const std::string& Line() const { return text; }

private:
    std::string text;
};

// Reads words in order; a missing or malformed word makes Ok() false and
// yields zero, so a caller can read everything and check once.
class WireReader {
public:
    explicit WireReader(const std::string& line) : text(line) {}
    std::string Word();
    int64_t Int();
    double Real();
    Axes Reals();
    // Exactly `size` bytes, else zeros and a failure.
    void Bytes(void* data, size_t size);
    std::string Text();
    // What is left of the line after the blank that follows the last word.
    std::string Rest();
    bool AtEnd();
    bool Ok() const { return ok; }

private:
    std::string text;
    size_t position = 0;
    bool ok = true;
};

// One value of the type a call takes or answers, read as its words: a
// call's arguments in the order the call takes them, or its answer.
template <typename Value>
Value Read(WireReader& in);
template <>
inline int32_t Read(WireReader& in) { return static_cast<int32_t>(in.Int()); }
template <>
inline double Read(WireReader& in) { return in.Real(); }
template <>
inline std::string Read(WireReader& in) { return in.Text(); }
template <>
inline Axes Read(WireReader& in) { return in.Reals(); }
template <>
inline CncAxisFlags Read(WireReader& in)
{
    CncAxisFlags flags;
    for (int32_t& flag : flags.flag)
        flag = static_cast<int32_t>(in.Int());
    return flags;
}

std::string HexOf(const void* data, size_t size);
// Decodes hexadecimal text; false for an odd length or a bad digit.
bool BytesOfHex(const std::string& hex, std::string& bytes);
