#ifndef BRASSFINCH_PLATFORM_WIN32_RESOURCE_H_
#define BRASSFINCH_PLATFORM_WIN32_RESOURCE_H_

// Read by the resource compiler as well as by C++: plain macros only.
#define BRASSFINCH_DIALOG_CONVERTER 101

#endif  // BRASSFINCH_PLATFORM_WIN32_RESOURCE_H_
