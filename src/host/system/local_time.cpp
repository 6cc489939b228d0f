#include "host/system/local_time.h"

namespace vexil::host {

std::tm localTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);  // the reentrant form: the desktop has threads
    return local;
}

}  // namespace vexil::host
