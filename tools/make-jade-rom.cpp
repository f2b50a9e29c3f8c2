// make-jade-rom: writes module/tavi-jade-rom.cpp, the quantizer shift tables of the
// Jade and Onyx families, to standard output.
//
//     build/default/tools/make-jade-rom > module/tavi-jade-rom.cpp
//
// A word holds six 3-bit shifts, one per group of zigzag positions (1-2, 3-5, 6-9,
// 10-12, 13-14, 15), the first group in the highest digit. A larger shift is a coarser
// step. Each shift follows one smooth strength: it grows with the quantizer level and
// with the compression index, is half a step higher for the chroma pass, and rises
// by a third of a step from one group to the next, so the digits never decrease along
// a word. Every shift is limited to the word's block type (the escape of a position
// keeps block type minus shift magnitude bits); block types 0 and 1 and quantizer
// level 15 carry no shifts. The rows that the cameras are known to use are set exactly
// as they are, and every other word is held between them digit by digit: no finer than
// a known row of a lower or equal level, index and pass, no coarser than one of a
// higher or equal level, index and pass. Where two known rows leave no room between
// them across the passes (Jade index 0 has a chroma row at level 8 finer than its luma
// rows from level 4 on), the bounds of the word's own pass decide.
#include <cstdio>

namespace {

constexpr int Levels = 16;
constexpr int BlockTypes = 8;
constexpr int Groups = 6;

struct KnownRow {
    bool onyx;
    int index;
    int pass;
    int level;
    unsigned words[BlockTypes];  // octal, block types 0 to 7
};

constexpr KnownRow KnownRows[] = {
    {false, 0, 0, 0, {000000, 000000, 000000, 000000, 000000, 000000, 000000, 000001}},
    {false, 0, 0, 1, {000000, 000000, 000001, 000001, 000001, 000001, 000001, 000001}},
    {false, 0, 0, 4, {000000, 000000, 000011, 000011, 000011, 000011, 000111, 000011}},
    {false, 0, 0, 8, {000000, 000000, 000111, 000111, 000111, 000111, 001112, 001112}},
    {false, 0, 0, 12, {000000, 000000, 000111, 000111, 001111, 011112, 011122, 001112}},
    {false, 0, 0, 14, {000000, 000000, 001111, 011111, 011112, 0111122, 0111222, 011122}},
    {false, 0, 0, 15, {000000, 000000, 000000, 000000, 000000, 000000, 000000, 000000}},
    {false, 0, 1, 8, {000000, 000000, 000111, 000111, 000111, 000111, 000011, 000001}},
    {false, 15, 0, 14, {000000, 000000, 0222222, 0333333, 0444444, 0555555, 0666666, 0567777}},
    {true, 0, 0, 8, {000000, 000000, 001111, 011111, 0111222, 0111222, 0112223, 0222333}},
    {true, 7, 1, 14, {000000, 000000, 0222222, 0333333, 0344444, 0333444, 0233344, 0223334}},
};

// Strength in thousandths of a shift step at the first group of positions. Jade's
// sixteen compression indexes and Onyx's eight span the same range.
int Strength(int index, int indexes, int pass, int level)
{
    const int scaled = index * 15 / (indexes - 1);  // 0..15 in Jade's steps
    return -900 + 100 * scaled + level * (115 + 25 * scaled) + 500 * pass;
}

struct Place {
    bool onyx;
    int index;
    int pass;
    int level;
    int blockType;
};

int DigitOf(unsigned word, int group) { return int(word >> (3 * (Groups - 1 - group))) & 7; }

// The digits of the word at `at` lie between lowest and highest to keep the order with
// the known rows; across the passes only when that leaves room for every digit.
struct Bounds {
    int lowest[Groups];
    int highest[Groups];

    Bounds(const Place& at, bool acrossPasses)
    {
        for (int group = 0; group < Groups; ++group) {
            lowest[group] = 0;
            highest[group] = 7;
        }
        for (const KnownRow& row : KnownRows) {
            if (row.onyx != at.onyx || row.level == Levels - 1 || (!acrossPasses && row.pass != at.pass))
                continue;
            const bool below = row.index <= at.index && row.pass <= at.pass && row.level <= at.level;
            const bool above = row.index >= at.index && row.pass >= at.pass && row.level >= at.level;
            for (int group = 0; group < Groups; ++group) {
                const int digit = DigitOf(row.words[at.blockType], group);
                if (below && digit > lowest[group])
                    lowest[group] = digit;
                if (above && digit < highest[group])
                    highest[group] = digit;
            }
        }
    }
    bool LeaveRoom() const
    {
        for (int group = 0; group < Groups; ++group)
            if (lowest[group] > highest[group])
                return false;
        return true;
    }
};

unsigned Word(const Place& at, int indexes)
{
    if (at.blockType < 2 || at.level == Levels - 1)
        return 0;
    Bounds bounds(at, true);
    if (!bounds.LeaveRoom())
        bounds = Bounds(at, false);
    unsigned word = 0;
    for (int group = 0; group < Groups; ++group) {
        const int strength = Strength(at.index, indexes, at.pass, at.level) + 340 * group;
        int shift = strength < 0 ? 0 : strength / 1000;
        shift = shift < bounds.lowest[group] ? bounds.lowest[group] : shift;
        shift = shift > bounds.highest[group] ? bounds.highest[group] : shift;
        if (shift > at.blockType)
            shift = at.blockType;
        word = word << 3 | unsigned(shift);
    }
    return word;
}

void PrintTable(const char* name, bool onyx, int indexes)
{
    std::printf("constexpr u32 %s[%s][2][16][8] = {\n", name,
                onyx ? "OnyxCompressionIndexes" : "JadeCompressionIndexes");
    for (int index = 0; index < indexes; ++index) {
        std::printf("    {  // compression index %d\n", index);
        for (int pass = 0; pass < 2; ++pass) {
            std::printf("        {  // pass %d\n", pass);
            for (int level = 0; level < Levels; ++level) {
                unsigned words[BlockTypes];
                for (int type = 0; type < BlockTypes; ++type)
                    words[type] = Word({onyx, index, pass, level, type}, indexes);
                for (const KnownRow& row : KnownRows)
                    if (row.onyx == onyx && row.index == index && row.pass == pass && row.level == level)
                        for (int type = 0; type < BlockTypes; ++type)
                            words[type] = row.words[type];
                std::printf("            {");
                for (int type = 0; type < BlockTypes; ++type)
                    std::printf("%s0%06o", type ? ", " : "", words[type]);
                std::printf("},  // level %d\n", level);
            }
            std::printf("        },\n");
        }
        std::printf("    },\n");
    }
    std::printf("};\n");
}

}  // namespace

int main()
{
    std::printf("// The quantizer shift tables of the Jade and Onyx families, in octal: one digit\n"
                "// per group of zigzag positions. Written by tools/make-jade-rom.cpp, which says\n"
                "// how the words are chosen; regenerate rather than edit (see the README).\n"
                "#include \"tavi-jade-rom.h\"\n\n");
    PrintTable("JadeRomTable", false, 16);
    std::printf("\n");
    PrintTable("OnyxRomTable", true, 8);
    return 0;
}
