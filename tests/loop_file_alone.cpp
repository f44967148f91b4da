// One loop file (each_form.inc's DXF_LOOP_FILE, given by the build)
// compiled alone at file scope, with nothing before it but the name
// "form" for the portable form's namespace, as each_form.inc gives it:
// its own includes bring every other name it uses, or this fails to
// compile. Built, never run.

namespace portable {
}
namespace form = portable;

#include DXF_LOOP_FILE
