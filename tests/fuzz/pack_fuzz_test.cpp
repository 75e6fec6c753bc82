// Seeded damage to the built asset pack: every damaged copy is either
// refused by the game's pack check or loads whole, and nothing crashes,
// hangs or touches memory it should not (this program is also built with
// AddressSanitizer and UndefinedBehaviorSanitizer).
//
// QUARVELIN_FUZZ_CASES and QUARVELIN_FUZZ_SEED change the number of cases
// and the seed for a longer run by hand.
#include "built_pack_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

namespace {

long environment_number(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value ? std::strtol(value, nullptr, 10) : fallback;
}

using PackFuzz = BuiltPackBytes;

// One way of damaging a file: it changes `bytes` and says what it did.
using Damage = std::function<std::string(std::string& bytes, std::mt19937& rng)>;

size_t anywhere(const std::string& bytes, std::mt19937& rng) {
    return std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng);
}

std::string cut(std::string& bytes, std::mt19937& rng) {
    bytes.resize(anywhere(bytes, rng));
    return "cut to " + std::to_string(bytes.size()) + " bytes";
}

std::string flip_bits(std::string& bytes, std::mt19937& rng) {
    const int flips = std::uniform_int_distribution<int>(1, 4)(rng);
    std::string what = "bits flipped at";
    for (int k = 0; k < flips; k++) {
        const size_t at = anywhere(bytes, rng);
        bytes[at] = char(bytes[at] ^ (1 << std::uniform_int_distribution<int>(0, 7)(rng)));
        what += " " + std::to_string(at);
    }
    return what;
}

std::string garbage_run(std::string& bytes, size_t start, size_t end, std::mt19937& rng) {
    if (end <= start) return "nothing changed";
    const size_t at = std::uniform_int_distribution<size_t>(start, end - 1)(rng);
    const size_t length = std::min(end - at, std::uniform_int_distribution<size_t>(1, 64)(rng));
    for (size_t k = 0; k < length; k++) bytes[at + k] = char(rng());
    return std::to_string(length) + " garbage bytes at " + std::to_string(at);
}

// The values a damaged count or size most likely holds.
long long extreme_value(const fuzz::Field& field, size_t file_size, std::mt19937& rng) {
    const long long top = field.width == 4 ? 0x80000000LL : field.width == 2 ? 0x8000 : 0x80;
    const long long values[] = {0, -1, top, top - 1, 1, (long long)file_size + 1, (long long)rng()};
    return values[std::uniform_int_distribution<size_t>(0, std::size(values) - 1)(rng)];
}

TEST_F(PackFuzz, EveryDamagedCopyIsRefusedOrLoadsWhole) {
    const long cases = environment_number("QUARVELIN_FUZZ_CASES", QUARVELIN_FUZZ_DEFAULT_CASES);
    const unsigned seed = unsigned(environment_number("QUARVELIN_FUZZ_SEED", 20261216));
    std::mt19937 rng(seed);

    const std::string packed_file = fuzz::packed_file(*pack);
    const std::string packed_objects = fuzz::packed_objects(*pack);
    // Where damage lands: anywhere in the file, or in the first bytes of an
    // object's data, where the numbers the loader trusts lie.
    const auto in_some_header = [](std::string& b, std::mt19937& r) {
        const auto& bodies = map->bodies;
        const fuzz::Body& body = bodies[std::uniform_int_distribution<size_t>(0, bodies.size() - 1)(r)];
        return body.object + ": " + garbage_run(b, body.start, std::min(body.end, body.start + 16), r);
    };
    const Damage damages[] = {
        [](std::string& b, std::mt19937& r) { return cut(b, r); },
        [](std::string& b, std::mt19937& r) { return flip_bits(b, r); },
        [](std::string& b, std::mt19937& r) {
            const auto& fields = map->fields;
            const fuzz::Field& f = fields[std::uniform_int_distribution<size_t>(0, fields.size() - 1)(r)];
            const long long value = extreme_value(f, b.size(), r);
            fuzz::set_field(b, f, value);
            return f.name + " set to " + std::to_string(value);
        },
        [](std::string& b, std::mt19937& r) {
            const auto& bodies = map->bodies;
            const fuzz::Body& body = bodies[std::uniform_int_distribution<size_t>(0, bodies.size() - 1)(r)];
            return body.object + ": " + garbage_run(b, body.start, body.end, r);
        },
        in_some_header,
    };

    int accepted = 0, refused = 0;
    for (long c = 0; c < cases; c++) {
        // Most cases damage the pack as the builder writes it; some damage
        // the packed forms Allegro's loader also reads.
        const int form = std::uniform_int_distribution<int>(0, 9)(rng);
        std::string bytes = form < 7 ? *pack : form < 9 ? packed_objects : packed_file;
        const char* form_name = form < 7 ? "plain" : form < 9 ? "objects packed" : "file packed";
        // Field and body damage need the plain pack's map.
        const size_t kinds = form < 7 ? std::size(damages) : 2;
        const Damage& damage = damages[std::uniform_int_distribution<size_t>(0, kinds - 1)(rng)];
        const std::string what = std::string(form_name) + ", " + damage(bytes, rng);
        SCOPED_TRACE("case " + std::to_string(c) + " (seed " + std::to_string(seed) + "): " + what);

        const fuzz::Outcome outcome = fuzz::try_pack(bytes);
        if (outcome.accepted) {
            accepted++;
            EXPECT_TRUE(outcome.loaded) << "accepted but not loaded";
            EXPECT_TRUE(outcome.complete) << "accepted and loaded, but not what the game needs";
        } else {
            refused++;
            EXPECT_FALSE(outcome.why.empty());
        }
    }
    std::printf("%ld cases from seed %u: %d accepted, %d refused\n", cases, seed, accepted, refused);
    // Harmless damage (a flipped pixel) is accepted, harmful damage refused:
    // a run that sees only one of the two has tested too little.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(PackFuzz, TheBuiltPackIsSoundInEveryFormAllegroReads) {
    const struct {
        const char* form;
        std::string bytes;
    } forms[] = {
        {"as built", *pack},
        {"packed whole", fuzz::packed_file(*pack)},
        {"each object packed", fuzz::packed_objects(*pack)},
    };
    for (const auto& f : forms) {
        const fuzz::Outcome outcome = fuzz::try_pack(f.bytes);
        EXPECT_TRUE(outcome.accepted) << f.form << ": " << outcome.why;
        EXPECT_TRUE(outcome.loaded && outcome.complete) << f.form;
    }
}

}  // namespace
