// dxfints: the records of the first section on standard input as lines of
// integers on standard output. Arguments are ignored.

#include "section_driver.h"

int main()
{
    return convert_section(0, 1);
}
