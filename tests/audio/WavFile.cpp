/*
 * Reads WAV files into mono float samples, writes clips as 16-bit mono WAV files, and measures the
 * level of a range of samples. ReadWav loads the whole file, walks its chunks up to the sample
 * data and then averages the channels of each frame. The walk ends at the data chunk, so the
 * format chunk has to come before it. On failure ReadWav fills in the error text and may leave the
 * output partly set, while WriteWav only returns false. Numbers are put together byte by byte,
 * lowest first, so the host's byte order does not matter.
 */
#include "tests/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace audiotest {

namespace {

// The caller must make sure four bytes are there. 44 AC 00 00 in hex reads as 44100. The top byte
// is made unsigned before shifting so that it cannot run into an int's sign bit.
std::uint32_t U32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void Put32(std::ofstream& f, std::uint32_t v) {
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    f.write(b, 4);
}
void Put16(std::ofstream& f, std::uint16_t v) {
    const char b[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
    f.write(b, 2);
}

}  // namespace

bool ReadWav(const std::string& path, WavData& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The size is tested first, so the comparisons never read past a short file.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = path + " is not a RIFF/WAVE file (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    int format = 0, bits = 0;
    std::size_t pos = 12;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    while (pos + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + pos;
        std::size_t size = U32(chunk + 4);
        const std::size_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && body + size <= bytes.size()) {
            format = U16(chunk + 8);
            out.channels = U16(chunk + 10);
            out.sampleRate = static_cast<int>(U32(chunk + 12));
            bits = U16(chunk + 22);
            // 0xFFFE marks the extensible layout, which keeps the real format code further on and
            // needs a body of 40 bytes.
            if (format == 0xFFFE && size >= 40) format = U16(chunk + 8 + 24);  // sub-format GUID's first two bytes
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A file whose writer did not finish has no size yet: take the rest.
            if (size == 0 || body + size > bytes.size()) size = bytes.size() - body;
            data = bytes.data() + body;
            dataSize = size;
            break;
        }
        // Chunks are padded to an even length, so a body of 5 bytes moves on by 6.
        pos = body + size + (size & 1);
    }
    if (!data || out.channels <= 0) {
        error = path + " has no fmt or data chunk";
        return false;
    }
    const int frameBytes = out.channels * bits / 8;
    // Also keeps a zero frame size away from the division below, as when no format chunk was read
    // and bits is still 0.
    if (!((format == 1 && bits == 16) || (format == 3 && bits == 32)) || frameBytes <= 0) {
        error = path + ": unsupported format " + std::to_string(format) + ", " + std::to_string(bits) + " bits";
        return false;
    }
    // A partial last frame is dropped: 10 bytes at 4 per frame give 2 frames.
    const std::size_t frames = dataSize / static_cast<std::size_t>(frameBytes);
    out.mono.assign(frames, 0.0f);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < out.channels; ++c) {
            const unsigned char* p = data + i * frameBytes + c * (bits / 8);
            if (format == 1) {
                sum += static_cast<float>(static_cast<std::int16_t>(U16(p))) / 32768.0f;
            } else {
                // Copying the bits turns them into a float without reading memory through the
                // wrong type.
                const std::uint32_t u = U32(p);
                float v;
                std::memcpy(&v, &u, 4);
                sum += v;
            }
        }
        out.mono[i] = sum / static_cast<float>(out.channels);
    }
    return true;
}

bool WriteWav(const std::string& path, const engine::AudioClip& clip) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    const auto& s = clip.Samples();
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(s.size() * 2);
    f.write("RIFF", 4);
    // The 36 bytes are the WAVE tag (4), the format chunk (24) and the data chunk's header (8).
    Put32(f, 36 + dataBytes);
    f.write("WAVEfmt ", 8);
    Put32(f, 16);
    Put16(f, 1);
    Put16(f, 1);
    Put32(f, static_cast<std::uint32_t>(clip.Frequency()));
    Put32(f, static_cast<std::uint32_t>(clip.Frequency() * 2));
    Put16(f, 2);
    Put16(f, 16);
    f.write("data", 4);
    Put32(f, dataBytes);
    for (std::int16_t v : s) Put16(f, static_cast<std::uint16_t>(v));
    // A failed write leaves the stream in a failed state, so one check here covers the writes
    // above.
    return static_cast<bool>(f);
}

// Covers first up to but not including last, cut to the vector's size. An empty range gives 0 and
// avoids dividing by zero.
float Rms(const std::vector<float>& s, std::size_t first, std::size_t last) {
    last = std::min(last, s.size());
    if (first >= last) return 0.0f;
    double sum = 0.0;
    for (std::size_t i = first; i < last; ++i) sum += double(s[i]) * s[i];
    return static_cast<float>(std::sqrt(sum / double(last - first)));
}

float PeakAbs(const std::vector<float>& s, std::size_t first, std::size_t last) {
    last = std::min(last, s.size());
    float p = 0.0f;
    for (std::size_t i = first; i < last; ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

}  // namespace audiotest
