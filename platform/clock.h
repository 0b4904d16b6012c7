// The millisecond clock every module reads. It only moves between frames: during one frame
// every reader sees the same time, so a run with the same inputs is exactly reproducible.
// Frame n of a headless run lies at n × 1000/60 ms; frames passed over as idle still count.
#pragma once

namespace plat {

class Clock {
 public:
  double now() const { return now_; }  // ms since the runtime started
  long frame() const { return frame_; }
  double delta() const { return delta_; }
  void advanceTo(double t) {
    delta_ = t - now_;
    now_ = t;
    ++frame_;
  }
  // Frames with nothing to do were passed over: the clock stands at frame `frame`, time `t`, as
  // if it had stepped them (the next frame's delta is one frame's length again).
  void jumpTo(long frame, double t) {
    delta_ = t - now_;
    now_ = t;
    frame_ = frame;
  }

 private:
  double now_ = 0;
  double delta_ = 0;
  long frame_ = 0;
};

}  // namespace plat
