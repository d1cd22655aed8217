// An index read into the letters the engine sorts: whichever way a piece
// goes (an index of escapes alone takes the converter's kernels), the same
// letters, and each noted in the form it was written.
#include "makeindex/inputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runner.h"

namespace tavlon {
namespace {

struct Reading {
    std::string what;
    std::string index;
    std::string letters;
};

const Reading READINGS[] = {
    {"escapes alone", "\\indexentry{\\IeC {\\cyrb }\\IeC {\\CYRA }}{1}\n", "\\indexentry{бА}{1}\n"},
    // After TeX's \\ comes text, no escape; a third backslash begins one.
    {"a line break before IeC", "\\indexentry{x\\\\IeC {\\cyra }}{1}\n", "\\indexentry{x\\\\IeC {\\cyra }}{1}\n"},
    {"a line break before an escape", "\\indexentry{x\\\\\\IeC {\\cyra }}{1}\n", "\\indexentry{x\\\\а}{1}\n"},
    {"escapes the kernels leave, and accents", "\\indexentry{\\IeC {\\cyryo }\\IeC {\\cyra }\\\"u}{1}",
     "\\indexentry{ёаü}{1}"},
    {"UTF-8 beside escapes", "\\indexentry{я\\IeC {\\cyra }}{1}\n", "\\indexentry{яа}{1}\n"},
    {"a byte order mark", "\xEF\xBB\xBF\\indexentry{\\IeC {\\cyra }}{1}\n", "\\indexentry{а}{1}\n"},
};

TEST(ReadIndexes, ReadsTheSameLettersWhicheverWayAPieceGoes)
{
    for (const Reading& row : READINGS) {
        TempFolder dir;
        write_file(dir.path("doc.idx"), row.index);
        WrittenForms forms;
        std::vector<SourceText> indexes;
        IndexBytes bytes;
        const IndexRun run = read_indexes({dir.path("doc.idx")}, false, nullptr, forms, indexes, bytes);
        ASSERT_FALSE(run.failed) << row.what;
        ASSERT_EQ(indexes.size(), 1U);
        EXPECT_EQ(indexes[0].text, row.letters) << row.what;
        EXPECT_FALSE(bytes.has_strays) << row.what;
    }
}

TEST(ReadIndexes, NotesEachLetterInTheFormItCameInFirst)
{
    TempFolder dir;
    // а first as an escape, я first as UTF-8, in pieces of either kind.
    write_file(dir.path("doc.idx"), "\\indexentry{\\IeC {\\cyra }}{1}\n\\indexentry{яа}{2}\n"
                                    "\\indexentry{\\IeC {\\cyrya }}{3}\n");
    WrittenForms forms;
    std::vector<SourceText> indexes;
    IndexBytes bytes;
    ASSERT_FALSE(read_indexes({dir.path("doc.idx")}, false, nullptr, forms, indexes, bytes).failed);
    EXPECT_EQ(forms.form_of(U'а'), "\\IeC {\\cyra }");
    EXPECT_EQ(forms.form_of(U'я'), "я");
}

}  // namespace
}  // namespace tavlon
