/*
 * Builds sounds as float samples, which may go beyond -1..1 while notes are summed, and scales
 * them to 16 bits at the end. Lengths come from the same Samples conversion throughout, so
 * NotesSamples can tell a clip's length before any note is made.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace engine::synth {

std::vector<int16_t> ToPcm(const std::vector<float>& s, float peak) {
    // The small floor avoids dividing by zero, so silence stays silent.
    float maxAbs = 1e-6f;
    for (float v : s)
        maxAbs = std::max(maxAbs, std::abs(v));
    // A loudest sample of 2 with a peak of 0.85 gives 0.425, and that sample becomes 27851.
    const float k = peak / maxAbs;
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(s[i] * k, -1.0f, 1.0f) * 32767.0f);
    return out;
}

size_t Samples(float seconds) {
    return static_cast<size_t>(seconds * kSampleRate);
}

size_t NotesSamples(size_t noteCount, float noteSeconds) {
    // The extra 0.25 s lets the last note ring out: four notes of 0.1 s take 0.65 s, or 14332
    // samples.
    return Samples(noteSeconds * static_cast<float>(noteCount) + 0.25f);
}

std::vector<float> Notes(const std::vector<std::pair<float, float>>& notes, float noteSeconds,
                         float brightness) {
    std::vector<float> s(NotesSamples(notes.size(), noteSeconds), 0.0f);
    for (size_t n = 0; n < notes.size(); ++n) {
        const size_t start = Samples(noteSeconds * static_cast<float>(n));
        const float f = notes[n].first;
        const float amp = notes[n].second;
        const size_t len = Samples(noteSeconds + 0.25f);
        // Start and length are cut to whole samples separately, so the buffer's end is checked
        // too.
        for (size_t i = 0; i < len && start + i < s.size(); ++i) {
            const float t = static_cast<float>(i) / kSampleRate;
            // Rises over 10 ms to avoid a click, then decays to about a sixth after 0.25 s.
            const float env = std::min(1.0f, t / 0.01f) * std::exp(-t * 7.0f);
            const float ph = kTwoPi * f * t;
            // Added, not assigned, because each note's tail overlaps the next notes.
            s[start + i] += amp * env *
                            (std::sin(ph) + brightness * std::sin(2.0f * ph) * 0.5f +
                             brightness * std::sin(3.0f * ph) * 0.2f);
        }
    }
    return s;
}

}  // namespace engine::synth
