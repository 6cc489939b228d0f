#pragma once
// SIGINT and SIGTERM as a request to end the run, not an end of the process:
// while an EndSignals stands, either signal only sets a flag, which the run
// looks at and ends in its own way (the desktop hurries the intro to its
// farewell, the recorder removes its temporary file). The one place that
// knows how this system delivers signals.
namespace vexil::host {

class EndSignals {
public:
    // Takes the signals over and clears the flag.
    EndSignals();
    // Gives them back as they were.
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // A signal came since construction; any thread may ask.
    static bool requested();

    // Threads started from the calling thread between these two calls never
    // take the signals, so they all come to the thread that looks.
    void blockHere();
    void unblockHere();
};

}  // namespace vexil::host
