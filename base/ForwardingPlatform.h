#ifndef BRASSFINCH_BASE_FORWARDING_PLATFORM_H_
#define BRASSFINCH_BASE_FORWARDING_PLATFORM_H_

#include <memory>
#include <string>

#include "base/Platform.h"

namespace brassfinch {

// Passes every call on to another platform: the base of a wrapper that
// watches or changes a few calls, which overrides only those.
class ForwardingPlatform : public Platform {
 public:
  explicit ForwardingPlatform(Platform& inner) : inner_(&inner) {}
  // Passes calls on to a platform of its own.
  explicit ForwardingPlatform(std::unique_ptr<Platform> inner)
      : owned_(std::move(inner)), inner_(owned_.get()) {}

  PathStyle Paths() const override { return inner_->Paths(); }
  std::unique_ptr<InputFile> OpenForReading(const char* path) override {
    return inner_->OpenForReading(path);
  }
  int Exists(const char* path) override { return inner_->Exists(path); }
  int IsProtected(const char* path) override {
    return inner_->IsProtected(path);
  }
  std::unique_ptr<OutputFile> CreateTemporaryBeside(
      const char* path,
      std::string* temp_path) override {
    return inner_->CreateTemporaryBeside(path, temp_path);
  }
  int MoveOver(const char* from, const char* to) override {
    return inner_->MoveOver(from, to);
  }
  int Remove(const char* path) override { return inner_->Remove(path); }
  int FileIdentity(const char* path, std::string* identity) override {
    return inner_->FileIdentity(path, identity);
  }
  int UsableProcessors() const override { return inner_->UsableProcessors(); }
  void Beep() override { inner_->Beep(); }
  FileFault LastFault() const override { return inner_->LastFault(); }

 private:
  std::unique_ptr<Platform> owned_;
  Platform* inner_;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_BASE_FORWARDING_PLATFORM_H_
