// The messages of "dxfsection NAME | dxfints" as dxf2ints says them, for
// the tests and the fuzz target that hold dxf2ints to the pipeline.
#pragma once

#include <cstring>
#include <string>

// Each line's program name, dxfsection's or dxfints's, made dxf2ints. A
// line near its 511 characters is kept to its first 200 bytes: it was cut
// short in the middle of a name, which holds more of the name after a
// shorter program name, or is whole where the other was cut.
inline std::string as_dxf2ints_says(const std::string &err)
{
    std::string r;
    for (std::size_t at = 0; at < err.size();) {
        std::size_t end = err.find('\n', at);
        end = end == std::string::npos ? err.size() : end + 1;
        std::string line = err.substr(at, end - at);
        for (const char *name : {"dxfsection: ", "dxfints: "})
            if (line.compare(0, std::strlen(name), name) == 0)
                line = "dxf2ints: " + line.substr(std::strlen(name));
        if (line.size() > 450)
            line = line.substr(0, 200) + "[...]\n";
        r += line;
        at = end;
    }
    return r;
}
