#!/usr/bin/env bash
echo "placeholder until the service exists"
