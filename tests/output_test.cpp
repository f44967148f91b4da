// The writer's last part: the closing pair of a cut, which a reader that
// stops at ENDSEC never takes. The output is whole without it, so a
// reader gone by then is no failure; one gone before is.

#include "fixtures.h"
#include "output.h"
#include "report.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>

namespace {

// A pipe, as the C runtime makes one: false when it cannot.
bool make_pipe(int fds[2])
{
#ifdef _WIN32
    return _pipe(fds, 65536, _O_BINARY) == 0;
#else
    return pipe(fds) == 0;
#endif
}

TEST(Output, TheLastPartMayFindTheReaderGone)
{
#ifndef _WIN32
    // Where the reader goes too early the signal is left as it was set:
    // ignored here, so that the test sees the status.
    auto before = std::signal(SIGPIPE, SIG_IGN);
#endif
    const std::string section = "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n";
    for (bool reader_had_it : {true, false}) {
        int fds[2];
        ASSERT_TRUE(make_pipe(fds));
        report_begin("test");
        output_begin(fds[1]);
        output_put(section.data(), section.size());
        if (reader_had_it) {
            output_flush();
            char got[256];
            EXPECT_EQ(read(fds[0], got, sizeof got), static_cast<long long>(section.size()));
        }
        close(fds[0]);
        output_put_last("0\nEOF\n", 6);
        EXPECT_TRUE(output_failed());
        EXPECT_EQ(run_status(), reader_had_it ? 0 : 1) << (reader_had_it ? "gone after the section" : "gone before it");
        close(fds[1]);
    }
#ifndef _WIN32
    std::signal(SIGPIPE, before);
#endif
}

} // namespace
