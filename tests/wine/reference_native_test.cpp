// The native half of the cross-build check: the reference scenes give the
// words of reference_words.h, which the Wine host expects from KWZ.dll, and
// those words are right. When the engine's arithmetic changes on purpose,
// KWZ_UPDATE_REFERENCE=1 makes the test rewrite reference_words.h instead.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plugin_harness.h"
#include "reference_scenes.h"
#include "reference_words.h"

using kwz_test::Plugin;
using kwz_test::floatOf;

namespace {

// The plug-in's degree factor, a little under pi/180.
constexpr float kDegToRad = 0.01745328f;

std::vector<float> floatsOf(const std::vector<uint32_t>& words) {
    std::vector<float> values;
    for (uint32_t w : words) values.push_back(floatOf(w));
    return values;
}

struct Measured {
    std::vector<std::vector<uint32_t>> matrices;
    reference::SceneWords scene;
};

Measured measure() {
    Measured m;
    {
        Plugin kwz;
        for (const reference::MatrixCase& c : reference::kMatrixCases) {
            m.matrices.push_back(reference::builtMatrix(kwz, c));
        }
    }
    Plugin kwz;
    m.scene = reference::fallingBox(kwz);
    return m;
}

std::string arrayText(const std::vector<uint32_t>& words, const char* indent) {
    std::string text;
    char word[16];
    for (size_t i = 0; i < words.size(); ++i) {
        std::snprintf(word, sizeof word, "0x%08X", words[i]);
        if (i > 0) text += i % 4 == 0 ? std::string(",\n") + indent : ", ";
        text += word;
    }
    return text;
}

bool writeReferenceWords(const Measured& m) {
    FILE* out = std::fopen(KWZ_REFERENCE_WORDS_FILE, "w");
    if (out == nullptr) return false;
    std::fprintf(out,
                 "// Written by the native reference test (KWZ_UPDATE_REFERENCE=1): the words\n"
                 "// the native build computes for the scenes of reference_scenes.h.\n"
                 "#pragma once\n\n#include <cstdint>\n\nnamespace reference {\n\n"
                 "inline const uint32_t kMatrixWords[%zu][16] = {\n",
                 m.matrices.size());
    for (size_t i = 0; i < m.matrices.size(); ++i) {
        const char* end = i + 1 < m.matrices.size() ? "," : "};";
        std::fprintf(out, "    {%s}%s\n", arrayText(m.matrices[i], "     ").c_str(), end);
    }
    const std::pair<const char*, const std::vector<uint32_t>*> scene[] = {
        {"kScenePositionWords", &m.scene.positions},
        {"kSceneRotationWords", &m.scene.rotation},
        {"kSceneObjectWords", &m.scene.objectPlace}};
    for (const auto& part : scene) {
        std::fprintf(out, "\ninline const uint32_t %s[] = {\n    %s};\n", part.first,
                     arrayText(*part.second, "    ").c_str());
    }
    std::fprintf(out, "\n}  // namespace reference\n");
    return std::fclose(out) == 0;
}

// Rx(x) * Ry(y) * Rz(z) for row vectors, in double precision from the
// single-precision radians the plug-in hands the engine.
void rotationRows(const float* degrees, double rows[3][3]) {
    double x = degrees[0] * kDegToRad, y = degrees[1] * kDegToRad, z = degrees[2] * kDegToRad;
    double cx = std::cos(x), sx = std::sin(x);
    double cy = std::cos(y), sy = std::sin(y);
    double cz = std::cos(z), sz = std::sin(z);
    const double r[3][3] = {{cy * cz, cy * sz, -sy},
                            {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy},
                            {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rows[i][j] = r[i][j];
}

}  // namespace

TEST(NativeReference, ScenesGiveTheReferenceWords) {
    Measured m = measure();
    if (std::getenv("KWZ_UPDATE_REFERENCE") != nullptr) {
        ASSERT_TRUE(writeReferenceWords(m)) << "cannot write " << KWZ_REFERENCE_WORDS_FILE;
        GTEST_SKIP() << "rewrote " << KWZ_REFERENCE_WORDS_FILE;
    }
    SCOPED_TRACE("if the engine's results changed on purpose, run this test with KWZ_UPDATE_REFERENCE=1");
    ASSERT_EQ(m.matrices.size(), static_cast<size_t>(reference::kMatrixCaseCount));
    for (int i = 0; i < reference::kMatrixCaseCount; ++i) {
        EXPECT_EQ(m.matrices[i], reference::wordList(reference::kMatrixWords[i]));
    }
    EXPECT_EQ(m.scene.positions, reference::wordList(reference::kScenePositionWords));
    EXPECT_EQ(m.scene.rotation, reference::wordList(reference::kSceneRotationWords));
    EXPECT_EQ(m.scene.objectPlace, reference::wordList(reference::kSceneObjectWords));
}

// The matrix words are the rotation and position asked for, to a few float
// roundings of each product.
TEST(NativeReference, MatrixWordsAreTheRotationAndPosition) {
    for (int c = 0; c < reference::kMatrixCaseCount; ++c) {
        const reference::MatrixCase& k = reference::kMatrixCases[c];
        std::vector<float> m = floatsOf(reference::wordList(reference::kMatrixWords[c]));
        double rows[3][3];
        rotationRows(k.angles, rows);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(m[4 * i + j], rows[i][j], 5e-7) << "case " << c << " " << i << "," << j;
            }
            EXPECT_EQ(m[4 * i + 3], 0.0f);
            EXPECT_EQ(m[12 + i], k.position[i]);
        }
        EXPECT_EQ(m[15], 1.0f);
    }
}

// The scene words are a fall and a rest: free fall until the first sample,
// then the box lies on a face of the floor, still, its DBPro object exactly
// where the body is.
TEST(NativeReference, SceneWordsAreAFallAndARest) {
    std::vector<float> p = floatsOf(reference::wordList(reference::kScenePositionWords));
    ASSERT_EQ(p.size(), static_cast<size_t>(3 * reference::kSceneFrames / reference::kSceneSampleEvery));
    // Nothing pushes sideways while the box falls.
    EXPECT_EQ(p[0], 0.25f);
    EXPECT_EQ(p[2], -0.5f);
    // y = 3 - g t^2 / 2 at t = 0.25 s, g = 20; a first-order integrator
    // with step dt is off by at most g dt t / 2.
    const double t = reference::kSceneSampleEvery / 60.0;
    EXPECT_NEAR(p[1], 3.0 - 10.0 * t * t, 20.0 * (1.0 / 60.0) * t / 2.0);
    // At rest on a face: the centre half a unit above the floor's top, and
    // the last two samples equal.
    size_t last = p.size() - 3;
    EXPECT_NEAR(p[last + 1], 0.5, 0.01);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[last + i], p[last - 3 + i]);
    const std::vector<uint32_t> positions = reference::wordList(reference::kScenePositionWords);
    std::vector<uint32_t> body(positions.end() - 3, positions.end());
    for (uint32_t w : reference::kSceneRotationWords) body.push_back(w);
    EXPECT_EQ(reference::wordList(reference::kSceneObjectWords), body);
}
