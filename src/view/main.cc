// kestra-view: shows a Wildcat! display file as a caller would see it.
#include "view/view_program.h"

int main(int argc, char** argv) { return kestra::RunView(argc, argv); }
