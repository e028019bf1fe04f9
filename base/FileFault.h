#ifndef BRASSFINCH_BASE_FILE_FAULT_H_
#define BRASSFINCH_BASE_FILE_FAULT_H_

namespace brassfinch {

// Why a file call failed, as far as the system says: what a result's
// reason names (base/JobReasons.h).
enum class FileFault {
  kNone,          // no call has failed
  kNotFound,      // nothing at the path, or a folder on it missing
  kFolder,        // a folder where a file was wanted
  kNoPermission,  // the system refused access
  kReadOnly,      // the file or the medium takes no writing
  kNameTooLong,   // longer than the system takes
  kDiskFull,      // no room left, or over a quota
  kDeviceName,    // a name the system keeps for a device (Windows' CON)
  kOther,         // the system said something else, or nothing
};

}  // namespace brassfinch

#endif  // BRASSFINCH_BASE_FILE_FAULT_H_
