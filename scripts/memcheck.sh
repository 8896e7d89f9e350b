#!/usr/bin/env bash
echo "memcheck: not yet built"
