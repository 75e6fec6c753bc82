// SPDX-License-Identifier: GPL-3.0-or-later
// Seeded damage to the built asset pack: every damaged copy is either
// refused by the game's pack check or loads whole, and nothing crashes,
// hangs or touches memory it should not (this program is also built with
// AddressSanitizer and UndefinedBehaviorSanitizer).
//
// Each kind of damage is one test, so that CTest runs them side by side.
// QUARVELIN_FUZZ_CASES (cases per kind) and QUARVELIN_FUZZ_SEED change the
// number of cases and the seed for a longer run by hand.
#include "built_pack_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>
#include <random>
#include <string>

namespace {

long environment_number(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value ? std::strtol(value, nullptr, 10) : fallback;
}


// One way of damaging a file: it changes `bytes` and says what it did.
using Damage = std::string (*)(std::string& bytes, const fuzz::PackMap& map, std::mt19937& rng);

template <typename T>
const T& any_of(const std::vector<T>& items, std::mt19937& rng) {
    return items[std::uniform_int_distribution<size_t>(0, items.size() - 1)(rng)];
}

size_t anywhere(const std::string& bytes, std::mt19937& rng) {
    return std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng);
}

std::string cut(std::string& bytes, const fuzz::PackMap&, std::mt19937& rng) {
    bytes.resize(anywhere(bytes, rng));
    return "cut to " + std::to_string(bytes.size()) + " bytes";
}

std::string flip_bits(std::string& bytes, const fuzz::PackMap&, std::mt19937& rng) {
    const int flips = std::uniform_int_distribution<int>(1, 4)(rng);
    std::string what = "bits flipped at";
    for (int k = 0; k < flips; k++) {
        const size_t at = anywhere(bytes, rng);
        bytes[at] = char(bytes[at] ^ (1 << std::uniform_int_distribution<int>(0, 7)(rng)));
        what += " " + std::to_string(at);
    }
    return what;
}

// The values a damaged count or size most likely holds.
long long extreme_value(const fuzz::Field& field, size_t file_size, std::mt19937& rng) {
    const long long top = field.width == 4 ? 0x80000000LL : field.width == 2 ? 0x8000 : 0x80;
    const std::vector<long long> values = {0, -1, top, top - 1, 1, (long long)file_size + 1, (long long)rng()};
    return any_of(values, rng);
}

std::string set_a_number(std::string& bytes, const fuzz::PackMap& map, std::mt19937& rng) {
    const fuzz::Field& f = any_of(map.fields, rng);
    const long long value = extreme_value(f, bytes.size(), rng);
    fuzz::set_field(bytes, f, value);
    return f.name + " set to " + std::to_string(value);
}

std::string garbage_run(std::string& bytes, const fuzz::Body& body, size_t within, std::mt19937& rng) {
    const size_t end = body.start + std::min(body.end - body.start, within);
    const size_t at = std::uniform_int_distribution<size_t>(body.start, end - 1)(rng);
    const size_t length = std::min(end - at, std::uniform_int_distribution<size_t>(1, 64)(rng));
    for (size_t k = 0; k < length; k++) bytes[at + k] = char(rng());
    return body.object + ": " + std::to_string(length) + " garbage bytes at " + std::to_string(at);
}

std::string garbage_in_a_body(std::string& bytes, const fuzz::PackMap& map, std::mt19937& rng) {
    return garbage_run(bytes, any_of(map.bodies, rng), SIZE_MAX, rng);
}

// The first bytes of an object's data, where the numbers the loader trusts lie.
std::string garbage_in_a_header(std::string& bytes, const fuzz::PackMap& map, std::mt19937& rng) {
    return garbage_run(bytes, any_of(map.bodies, rng), 16, rng);
}

enum class Form { AsBuilt, ObjectsPacked, FilePacked };

struct DamageKind {
    const char* name;
    Damage damage;
    Form form;
    // What a run must see at least once, so that it has tested something:
    // harmless damage (a flipped pixel) accepted, harmful damage refused.
    bool some_accepted, some_refused;
};

void PrintTo(const DamageKind& kind, std::ostream* out) { *out << kind.name; }

std::string pack_in(Form form, const std::string& pack) {
    switch (form) {
    case Form::ObjectsPacked: return fuzz::packed_objects(pack);
    case Form::FilePacked: return fuzz::packed_file(pack);
    default: return pack;
    }
}

class PackFuzz : public BuiltPackBytes, public ::testing::WithParamInterface<DamageKind> {};

TEST_P(PackFuzz, EveryDamagedCopyIsRefusedOrLoadsWhole) {
    const DamageKind& kind = GetParam();
    const long cases = environment_number("QUARVELIN_FUZZ_CASES", QUARVELIN_FUZZ_DEFAULT_CASES);
    const unsigned seed = unsigned(environment_number("QUARVELIN_FUZZ_SEED", 20261216));
    std::mt19937 rng(seed);
    const std::string undamaged = pack_in(kind.form, *pack);

    int accepted = 0, refused = 0;
    for (long c = 0; c < cases; c++) {
        std::string bytes = undamaged;
        const std::string what = kind.damage(bytes, *map, rng);
        SCOPED_TRACE("case " + std::to_string(c) + " of seed " + std::to_string(seed) + ": " + what);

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
    std::printf("%s: %ld cases from seed %u, %d accepted, %d refused\n", kind.name, cases, seed, accepted, refused);
    if (kind.some_accepted) {
        EXPECT_GT(accepted, 0);
    }
    if (kind.some_refused) {
        EXPECT_GT(refused, 0);
    }
}

// A cut anywhere leaves some object without its bytes; numbers and headers
// are damaged in the plain pack, whose map says where they lie; the packed
// forms are cut and flipped inside their packed streams.
INSTANTIATE_TEST_SUITE_P(
    , PackFuzz,
    ::testing::Values(DamageKind{"Cuts", cut, Form::AsBuilt, false, true},
                      DamageKind{"BitFlips", flip_bits, Form::AsBuilt, true, false},
                      DamageKind{"CountsAndSizes", set_a_number, Form::AsBuilt, true, true},
                      DamageKind{"GarbageInBodies", garbage_in_a_body, Form::AsBuilt, true, false},
                      DamageKind{"GarbageInHeaders", garbage_in_a_header, Form::AsBuilt, false, true},
                      DamageKind{"PackedObjectsCut", cut, Form::ObjectsPacked, false, true},
                      DamageKind{"PackedObjectsFlipped", flip_bits, Form::ObjectsPacked, false, true},
                      DamageKind{"PackedFileFlipped", flip_bits, Form::FilePacked, false, true}),
    [](const ::testing::TestParamInfo<DamageKind>& info) { return std::string(info.param.name); });

using PackForms = BuiltPackBytes;

TEST_F(PackForms, TheBuiltPackIsSoundInEveryFormAllegroReads) {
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
