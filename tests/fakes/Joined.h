#pragma once
// Lists written one after another in expectations: Signal() + IntroTune() + {"beep"}.

#include <deque>
#include <vector>

template <typename T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

template <typename T>
std::deque<T> operator+(std::deque<T> a, const std::deque<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
