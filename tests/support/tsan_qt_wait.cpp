// ThreadSanitizer builds only (KJ65_TSAN): tells ThreadSanitizer that QWaitCondition::wait
// releases and retakes the mutex. Qt's headers announce every QMutex lock and unlock our code
// makes, but the unlock and relock inside QWaitCondition::wait happen in the Qt library, which is
// not built with ThreadSanitizer: without this it sees the waiting thread keep the mutex and
// reports a double lock and races under a held mutex that are none. The linker sends our calls
// of wait here (-Wl,--wrap, see CMakeLists.txt); they announce the unlock, wait, announce the lock.
#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

#include <sanitizer/tsan_interface.h>

extern "C" {

bool __real__ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer(QWaitCondition* self, QMutex* mutex, QDeadlineTimer deadline);
bool __real__ZN14QWaitCondition4waitEP6QMutexm(QWaitCondition* self, QMutex* mutex, unsigned long time);

bool __wrap__ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer(QWaitCondition* self, QMutex* mutex, QDeadlineTimer deadline)
{
    __tsan_mutex_pre_unlock(mutex, 0);
    __tsan_mutex_post_unlock(mutex, 0);
    const bool woken = __real__ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer(self, mutex, deadline);
    __tsan_mutex_pre_lock(mutex, 0);
    __tsan_mutex_post_lock(mutex, 0, 0);
    return woken;
}

bool __wrap__ZN14QWaitCondition4waitEP6QMutexm(QWaitCondition* self, QMutex* mutex, unsigned long time)
{
    __tsan_mutex_pre_unlock(mutex, 0);
    __tsan_mutex_post_unlock(mutex, 0);
    const bool woken = __real__ZN14QWaitCondition4waitEP6QMutexm(self, mutex, time);
    __tsan_mutex_pre_lock(mutex, 0);
    __tsan_mutex_post_lock(mutex, 0, 0);
    return woken;
}

}  // extern "C"
