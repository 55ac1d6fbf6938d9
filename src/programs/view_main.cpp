// boxsolver-view REPORT [-o PAGE.html] [-stats CSV]: one self-contained page
// that lists a report's levels and plays their solutions.

#include "driver/view_page.h"

int main(int argc, char** argv) {
    return driver::run_view(argc, argv);
}
