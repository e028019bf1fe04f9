#ifndef BRASSFINCH_BASE_JOB_CONTROL_H_
#define BRASSFINCH_BASE_JOB_CONTROL_H_

#include <cstdint>

namespace brassfinch {

// What a caller can see of a job while it runs, and how it can end it
// early. Loaders that work through many rows report between blocks of rows
// how far they have come and give up at the next block once a stop is
// asked for; a loader that gives up reads as one that read nothing. The
// caller that owns the object decides what progress means to it (a window
// draws it, a command line ignores it); the job knows nothing of threads.
class JobControl {
 public:
  virtual ~JobControl() = default;

  // `done` of `total` units of the current file (rows, for a picture).
  virtual void ReportProgress(uint64_t /*done*/, uint64_t /*total*/) {}

  // 1 once the job should stop at the next block boundary.
  virtual int StopRequested() const { return 0; }

  // The first reason given wins: it comes from the code nearest the fault,
  // and outer layers only add less precise words.
  void SetReason(const char* reason) {
    if (!reason_)
      reason_ = reason;
  }
  // Plain words, for people, on why the source gave nothing; null when no
  // code said. Always a string with static lifetime.
  const char* reason() const { return reason_; }

  // A remark on a source that did give something, for people: what of it
  // was left out ("only the start read"). The first one wins, as above;
  // always a string with static lifetime.
  void SetNote(const char* note) {
    if (!note_)
      note_ = note;
  }
  const char* note() const { return note_; }

 private:
  const char* reason_ = nullptr;
  const char* note_ = nullptr;
};

// Gives `reason` to `control`, when there is one, and returns 0: the way a
// loader says why it gives up.
inline int FailWith(JobControl* control, const char* reason) {
  if (control)
    control->SetReason(reason);
  return 0;
}

// Gives `note` to `control`, when there is one.
inline void NoteTo(JobControl* control, const char* note) {
  if (control)
    control->SetNote(note);
}

}  // namespace brassfinch

#endif  // BRASSFINCH_BASE_JOB_CONTROL_H_
