// The pages as the web page's live region says them.
#include <gtest/gtest.h>

#include "spoken_pages.h"
#include "text/intro_texts.h"

namespace {

using vexil::web::spokenLine;
using vexil::web::spokenPages;

TEST(WebSpokenPages, SpacesAreOneAndTheEndsHaveNone) {
    // Inner runs of blanks shrink to one, as in "24 hrs  a day", and those at the ends go
    // altogether, so a line of blanks alone comes out empty.
    EXPECT_EQ(spokenLine("    24 hrs  a day     "), "24 hrs a day");
    EXPECT_EQ(spokenLine("                     "), "");
}

TEST(WebSpokenPages, TheStarIsAWordAndWhatTheFontCannotDrawIsLeftOut) {
    const auto pages = spokenPages<10>(vexil::IntroPages);
    EXPECT_EQ(pages[0], "star quenmordale star\n031 555 0147\n24 hrs a day\n7 days a week");
    EXPECT_EQ(pages[6], "star for star\nstar drimsa star\nstar the star\nstar s star y star s star o star p star");
    EXPECT_EQ(pages[8], "whatcha waiting for\ncall this bbs");
    EXPECT_EQ(pages[9], "smack star esc star to quit");
}

TEST(WebSpokenPages, ALoopingTextStopsAtItsEnd) {
    // The 255 ends the text after two pages, so the third page asked for stays empty instead of
    // starting again at "a"; the '.' byte is said as "star".
    constexpr std::array<std::uint8_t, 8> text = {0, 'a', 1, 0, 'b', '.', 1, 255};
    const auto pages = spokenPages<3>(text);
    EXPECT_EQ(pages[0], "a");
    EXPECT_EQ(pages[1], "b star");
    EXPECT_EQ(pages[2], "");
}

}  // namespace
