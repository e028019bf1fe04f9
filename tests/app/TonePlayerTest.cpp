#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/TonePlayer.h"
#include "base/SoundOutput.h"
#include "ringtone/Tone.h"
#include "ringtone/ToneDetails.h"
#include "ringtone/TonePerformance.h"
#include "ringtone/ToneWav.h"
#include "tests/support/FakeSoundOutput.h"

namespace brassfinch {
namespace {

constexpr char kTune[] = "Tune:d=8,o=5,b=100:c,e,g,2c6.,p,16a#4:,s=s,v=10";

// The details a conversion of `text` gives: the stream as written.
ToneDetails DetailsOf(const char* text) {
  auto tone = std::make_unique<Tone>();
  tone->ParseToneText(text);
  unsigned char stream[Tone::kMaxStreamBytes];
  const int32_t size = tone->EncodeTone(stream, sizeof stream);
  ToneDetails details;
  FillToneDetails(*tone, stream, static_cast<size_t>(size), &details);
  return details;
}

std::vector<unsigned char> RenderText(const char* text) {
  auto tone = std::make_unique<Tone>();
  tone->ParseToneText(text);
  auto performance = std::make_unique<TonePerformance>();
  performance->Perform(*tone);
  WavFile wav;
  EXPECT_TRUE(BuildWavFile(*performance, &wav));
  return {wav.bytes.get(), wav.bytes.get() + wav.size};
}

TEST(ToneDetailsTest, KeepsTheStreamAsWritten) {
  auto tone = std::make_unique<Tone>();
  tone->ParseToneText(kTune);
  unsigned char stream[Tone::kMaxStreamBytes];
  const int32_t size = tone->EncodeTone(stream, sizeof stream);
  ASSERT_GT(size, 0);
  ToneDetails details;
  FillToneDetails(*tone, stream, static_cast<size_t>(size), &details);
  ASSERT_EQ(static_cast<size_t>(size), details.bytes);
  EXPECT_EQ(0, std::memcmp(stream, details.stream.data(), details.bytes));
  // A count larger than a stream can be is held to the copy.
  FillToneDetails(*tone, stream, Tone::kMaxStreamBytes + 10, &details);
  EXPECT_EQ(Tone::kMaxStreamBytes, details.bytes);
}

TEST(BuildToneWavTest, RendersWhatTheStreamHolds) {
  static const char* const kTexts[] = {
      kTune,
      "Scale:d=4,o=4,b=200:c,d,e,f,g,a,b,c5,8p,2c7.",
      "Quiet:d=16,o=6,b=63:v=0,c,v=15,s=c,d,s=n,e",
  };
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    WavFile wav;
    ASSERT_TRUE(BuildToneWav(DetailsOf(text), &wav));
    const std::vector<unsigned char> expected = RenderText(text);
    ASSERT_EQ(expected.size(), wav.size);
    EXPECT_EQ(0, std::memcmp(expected.data(), wav.bytes.get(), wav.size));
  }
}

TEST(BuildToneWavTest, AnEmptyOrBrokenStreamIsSilence) {
  ToneDetails empty;
  WavFile wav;
  ASSERT_TRUE(BuildToneWav(empty, &wav));
  EXPECT_EQ(kWavHeaderBytes, wav.size);
  ToneDetails garbage;
  garbage.bytes = garbage.stream.size();
  garbage.stream.fill(0xFF);
  ASSERT_TRUE(BuildToneWav(garbage, &wav));
  WavPcm pcm;
  EXPECT_TRUE(ReadWavPcm(wav.bytes.get(), wav.size, &pcm));
}

// Waits, within a generous bound, for the player to reach `state`.
bool Reaches(const TonePlayer& player, TonePlayer::State state) {
  for (int i = 0; i < 500; ++i) {
    if (player.state() == state)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(TonePlayerTest, PlaysTheRenderingOfTheStream) {
  auto log = std::make_shared<FakeSoundOutput::Log>();
  TonePlayer player(std::make_unique<FakeSoundOutput>(log));
  EXPECT_EQ(TonePlayer::State::kIdle, player.state());
  EXPECT_FALSE(player.Busy());
  player.Play(DetailsOf(kTune));
  EXPECT_TRUE(player.Busy());
  ASSERT_TRUE(Reaches(player, TonePlayer::State::kPlaying));
  EXPECT_STREQ("playing", PlayerStateWords(player.state()));
  std::lock_guard<std::mutex> lock(log->mutex);
  ASSERT_EQ(1u, log->played.size());
  EXPECT_EQ(RenderText(kTune), log->played[0]);
}

TEST(TonePlayerTest, TheEndOfTheSoundOrAStopMakesItIdle) {
  auto log = std::make_shared<FakeSoundOutput::Log>();
  TonePlayer player(std::make_unique<FakeSoundOutput>(log));
  player.Play(DetailsOf(kTune));
  ASSERT_TRUE(Reaches(player, TonePlayer::State::kPlaying));
  player.Stop();
  EXPECT_EQ(TonePlayer::State::kIdle, player.state());
  EXPECT_FALSE(player.Busy());
  // The output hears the stop from the player's thread: one Stop before
  // the Play, one for the stop.
  EXPECT_TRUE(log->WaitUntil([&] { return log->stops >= 2; }));
  player.Play(DetailsOf(kTune));
  ASSERT_TRUE(Reaches(player, TonePlayer::State::kPlaying));
  log->playing = 0;
  EXPECT_TRUE(Reaches(player, TonePlayer::State::kIdle));
}

TEST(TonePlayerTest, SaysWhenThereIsNoSoundOutput) {
  auto log = std::make_shared<FakeSoundOutput::Log>();
  log->starts = 0;
  TonePlayer player(std::make_unique<FakeSoundOutput>(log));
  player.Play(DetailsOf(kTune));
  ASSERT_TRUE(Reaches(player, TonePlayer::State::kNoOutput));
  EXPECT_STREQ("no sound output", PlayerStateWords(player.state()));
  EXPECT_FALSE(player.Busy());
  // Without any output at all, the same.
  TonePlayer silent(nullptr);
  silent.Play(DetailsOf(kTune));
  EXPECT_TRUE(Reaches(silent, TonePlayer::State::kNoOutput));
}

TEST(TonePlayerTest, ASlowOutputNeverHoldsUpTheCaller) {
  auto log = std::make_shared<FakeSoundOutput::Log>();
  log->held = true;
  TonePlayer player(std::make_unique<FakeSoundOutput>(log));
  player.Play(DetailsOf(kTune));
  // Play has handed the work over: the output is still being reached.
  ASSERT_TRUE(log->WaitUntil([&] { return log->play_waiting; }));
  EXPECT_EQ(TonePlayer::State::kStarting, player.state());
  // A stop while it is reached wins over the late start.
  player.Stop();
  EXPECT_EQ(TonePlayer::State::kIdle, player.state());
  log->Release();
  // The output's Play answered, and the player's thread went on to the
  // stop: one Stop before the Play, one for the stop.
  ASSERT_TRUE(log->WaitUntil([&] { return log->stops >= 2; }));
  EXPECT_TRUE(log->WaitUntil([&] { return log->played.size() == 1; }));
  EXPECT_EQ(TonePlayer::State::kIdle, player.state());
  EXPECT_FALSE(player.Busy());
}

}  // namespace
}  // namespace brassfinch
