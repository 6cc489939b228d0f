#pragma once
// A program started with standard input, output or error closed (`2>&-`)
// would hand those numbers to the next files it opens: the X connection
// would take 2, and every message would go into the X protocol stream.
namespace vexil::host {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, before
// anything else opens a file. Standard output is opened for reading only, so
// that what the program prints there still fails with a reason ("Bad file
// descriptor") instead of vanishing; the other two swallow what they get.
void openClosedStandardDescriptors();

}  // namespace vexil::host
