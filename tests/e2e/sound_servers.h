// Sound servers of a test's own, each in a directory of its own and never the machine's: their
// sockets, runtime directories and ALSA configuration are private, and they go with the object.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "harness.h"

namespace zelkam::e2e {

// Starts `argv` with `env` added, its standard output into `out` (or /dev/null).
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::filesystem::path& out = "/dev/null") {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    const int sink = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null, STDIN_FILENO);
    ::dup2(sink, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

inline void Stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGCONT);
  ::kill(pid, SIGTERM);
  WaitFor(pid);
  pid = -1;
}

inline bool WaitUntil(const std::function<bool()>& ready) {
  for (int i = 0; i < 250; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

using Env = std::vector<std::pair<std::string, std::string>>;

inline std::vector<std::string> EnvStrings(const Env& env) {
  std::vector<std::string> out;
  for (const auto& [name, value] : env) {
    if (!value.empty()) out.push_back(name + "=" + value);
  }
  return out;
}

// A sound server in a directory of its own, with one null sink "rec" of 48 kHz mono whose
// output can be recorded, and an ALSA configuration whose default device plays there.
class SoundServer {
 public:
  SoundServer() {
    for (const char* d : {"run", "home"}) std::filesystem::create_directories(dir_.path() / d);
    std::filesystem::permissions(dir_.path() / "run", std::filesystem::perms::owner_all);
  }
  virtual ~SoundServer() {
    for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) Stop(*it);
  }
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;
  virtual const char* Name() const = 0;
  virtual bool Running() const = 0;
  // What the program and the recorder need in their environment, to reach this server only.
  virtual Env ClientEnv() const {
    return {{"ALSA_CONFIG_PATH", ""},  // the machine's ALSA, reading the .asoundrc below
            {"HOME", Path("home")},
            {"XDG_RUNTIME_DIR", Path("run")}};
  }
  // A command that writes what the sink plays to standard output: raw 16-bit mono at 48 kHz.
  virtual std::vector<std::string> Recorder() const = 0;
  // The process that stops answering when stopped: the server, or its graph.
  pid_t Heart() const { return pids_.front(); }

 protected:
  std::string Path(const char* name) const { return (dir_.path() / name).string(); }
  void Start(const std::vector<std::string>& argv, const Env& env) {
    pids_.push_back(Spawn(argv, EnvStrings(env)));
  }
  void DefaultDevice(const std::string& pcm) {
    WriteFile(dir_.path() / "home" / ".asoundrc",
              "pcm.!default { " + pcm + " }\nctl.!default { " + pcm + " }\n");
  }

 private:
  TempDir dir_;
  std::vector<pid_t> pids_;
};

class PulseAudioServer final : public SoundServer {
 public:
  PulseAudioServer() {
    DefaultDevice("type pulse server \"" + Address() + "\"");
    Env env = ClientEnv();
    env.emplace_back("PULSE_STATE_PATH", Path("home"));
    env.emplace_back("PULSE_RUNTIME_PATH", Path("run"));
    Start({"pulseaudio", "--daemonize=no", "-n", "--use-pid-file=no", "--disallow-exit",
           "--exit-idle-time=-1", "--disable-shm=yes",
           "--load=module-null-sink sink_name=rec rate=48000 channels=1 format=s16le",
           "--load=module-native-protocol-unix auth-anonymous=1 socket=" + Path("native")},
          env);
    WaitUntil([&] { return std::filesystem::exists(Path("native")); });
  }
  static bool Installed() {
    return std::system(
               "command -v pulseaudio > /dev/null && command -v parec > /dev/null && "
               "ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so > /dev/null 2>&1") == 0;
  }
  const char* Name() const override { return "PulseAudio"; }
  bool Running() const override { return std::filesystem::exists(Path("native")); }
  Env ClientEnv() const override {
    Env env = SoundServer::ClientEnv();
    env.emplace_back("PULSE_SERVER", Address());
    return env;
  }
  std::vector<std::string> Recorder() const override {
    return {"parec",           "--server=" + Address(), "-d",           "rec.monitor",
            "--raw",           "--rate=48000",          "--channels=1", "--format=s16le",
            "--latency-msec=5"};
  }

 private:
  std::string Address() const { return "unix:" + Path("native"); }
};

// PipeWire with its session manager (WirePlumber, on a D-Bus of its own), played through
// PipeWire's ALSA plugin or, `through_pulse`, through its PulseAudio server and ALSA's pulse
// plugin.
class PipeWireServer final : public SoundServer {
 public:
  explicit PipeWireServer(bool through_pulse) : through_pulse_(through_pulse) {
    DefaultDevice(through_pulse ? "type pulse server \"" + PulseAddress() + "\""
                                : std::string("type pipewire"));
    Start({"pipewire"}, ClientEnv());
    Start({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + Path("bus")},
          ClientEnv());
    WaitUntil([&] {
      return std::filesystem::exists(Path("bus")) &&
             std::filesystem::exists(Path("run/pipewire-0"));
    });
    Start({"wireplumber"}, ClientEnv());
    if (through_pulse) {
      Start({"pipewire-pulse"}, ClientEnv());
      WaitUntil([&] { return std::filesystem::exists(Path("run/pulse/native")); });
    }
    const pid_t sink = Spawn({"pw-cli", "create-node", "adapter",
                              "{ factory.name=support.null-audio-sink node.name=rec "
                              "media.class=Audio/Sink audio.rate=48000 audio.channels=1 "
                              "audio.position=[MONO] object.linger=true }"},
                             EnvStrings(ClientEnv()));
    sink_made_ = WaitFor(sink) == 0;
    std::this_thread::sleep_for(
        std::chrono::milliseconds(500));  // for the session manager to take the sink up
  }
  static bool Installed(bool through_pulse) {
    const std::string plugin = through_pulse ? "pulse" : "pipewire";
    return std::system(("for c in pipewire wireplumber pw-cli pw-record dbus-daemon" +
                        std::string(through_pulse ? " pipewire-pulse" : "") +
                        "; do command -v $c > /dev/null || exit 1; done; "
                        "ls /usr/lib/*/alsa-lib/libasound_module_pcm_" +
                        plugin + ".so > /dev/null 2>&1")
                           .c_str()) == 0;
  }
  const char* Name() const override { return through_pulse_ ? "PW-pulse" : "PipeWire"; }
  bool Running() const override {
    return sink_made_ && (!through_pulse_ || std::filesystem::exists(Path("run/pulse/native")));
  }
  Env ClientEnv() const override {
    Env env = SoundServer::ClientEnv();
    env.emplace_back("PIPEWIRE_RUNTIME_DIR", Path("run"));
    env.emplace_back("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + Path("bus"));
    env.emplace_back("PULSE_SERVER", through_pulse_ ? PulseAddress() : "");
    return env;
  }
  std::vector<std::string> Recorder() const override {
    return {"pw-record", "-P",         "{ stream.capture.sink=true }",
            "--target",  "rec",        "--rate",
            "48000",     "--channels", "1",
            "--format",  "s16",        "--latency",
            "5ms",       "-"};
  }

 private:
  std::string PulseAddress() const { return "unix:" + Path("run/pulse/native"); }
  bool through_pulse_;
  bool sink_made_ = false;
};

}  // namespace zelkam::e2e
