#!/usr/bin/env bash
echo "tsan: not yet built"
