// libadplug's players refer to the database of its front end, which pulls in
// every player it knows; the page plays only HSC modules and needs none.
#include <adplug/adplug.h>

CAdPlugDatabase* CAdPlug::database = nullptr;
