// dxfints: the records of the first section on standard input as lines of
// integers on standard output. Arguments are ignored.

#include "output.h"
#include "section_driver.h"

int main()
{
    convert_section(0, 1);
    return output_close();
}
