// SPDX-License-Identifier: GPL-3.0-or-later
// The working folder held for one game alone while it runs: two games in
// one folder would mix their records line by line, and the one that ended
// last would write its stale settings over the other's.
//
// The lock is the kernel's (flock), so it goes with the process however the
// process ends.  It is taken on the folder itself, which leaves no file
// behind; a folder the player may write in but not read (mode 0300) cannot
// be opened for that, and is held through a lock file in it instead.  A
// folder that cannot be locked either way (a file system without locks) is
// not played in: the game never runs unlocked.
#ifndef QUARVELIN_FOLDER_LOCK_H
#define QUARVELIN_FOLDER_LOCK_H

class folder_lock {
public:
    // The name of the lock file, where one is needed.
    static constexpr const char* LOCK_FILE = ".quarvelin.lock";

    enum class outcome { held, in_use, cannot_lock };

    // Locks the working folder.
    folder_lock();
    ~folder_lock();
    folder_lock(const folder_lock&) = delete;
    folder_lock& operator=(const folder_lock&) = delete;

    outcome result() const { return result_; }
    // Why the folder could not be locked (an errno), with cannot_lock.
    int error() const { return error_; }

private:
    int fd_ = -1;
    outcome result_ = outcome::cannot_lock;
    int error_ = 0;
};

#endif
