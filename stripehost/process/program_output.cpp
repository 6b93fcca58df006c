/*
 * Runs a program with its standard output on a pipe, collects what it writes until end of file,
 * then reaps it and judges it by its exit status. Reading comes before waiting, because a child
 * blocked on a full pipe would never exit. words must hold at least the program's name.
 */
#include "program_output.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

// Far more than the few facts asked for; a program that writes more is not
// answering the question.
constexpr size_t kMostOutput = 1 << 20;

}  // namespace

std::optional<std::string> outputOfProgram(const std::vector<std::string>& words, std::string& error) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With this write end left open here, read would never report end of file.
  close(pipeEnds[1]);
  if (failed != 0) {
    close(pipeEnds[0]);
    error = "cannot run " + words[0] + ": " + std::strerror(failed);
    return std::nullopt;
  }
  std::string output;
  char chunk[4096];
  for (;;) {
    const ssize_t count = read(pipeEnds[0], chunk, sizeof chunk);
    // Past the limit, bytes are read but dropped, so the child can still finish. The size is
    // tested before appending, so output may pass 1 MiB by up to 4095 bytes.
    if (count > 0 && output.size() < kMostOutput) output.append(chunk, static_cast<size_t>(count));
    if (count == 0 || (count < 0 && errno != EINTR)) break;
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = words[0] + " failed" +
            (WIFEXITED(status) ? " with status " + std::to_string(WEXITSTATUS(status)) : std::string(" by a signal"));
    return std::nullopt;
  }
  return output;
}
