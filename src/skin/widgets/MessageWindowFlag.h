#pragma once

namespace lumetta {

// The process knows whether a message, loading or firmware window exists: the keyboard picture's
// colour-cycle preview does not paint while one does. Such windows hold a MessageWindowFlag for
// their life. It counts rather than flips, so that the end of one window cannot clear the flag
// while another is still up. User-interface thread only.
class MessageWindowFlag {
public:
    MessageWindowFlag() { ++count(); }
    ~MessageWindowFlag() { --count(); }
    MessageWindowFlag(const MessageWindowFlag&) = delete;
    MessageWindowFlag& operator=(const MessageWindowFlag&) = delete;

    static bool IsSet() { return count() > 0; }

private:
    static int& count() {
        static int windows = 0;
        return windows;
    }
};

} // namespace lumetta
