#!/usr/bin/python3
"""Writes the sample workbooks a new user can import: sample.xlsx and sample.xls hold
the same questions with their options in columns E to J; sample-separator.xlsx holds
questions whose options all stand in column E, cut at the separator in cell L1.

Run with Debian's Python (it has openpyxl and xlwt): /usr/bin/python3 examples/make-examples.py
"""
import datetime
import os

import openpyxl
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = ["纲要", "题干", "答案", "解析", "A", "B", "C", "D", "E", "F"]

# 纲要, 题干, 答案, 解析, options...
QUESTIONS = [
    ["第一章 计算机基础", "计算机中用来存放程序和数据的部件是（ ）。", "B", "存储器用于存放程序和数据。",
     "运算器", "存储器", "控制器", "输入设备"],
    ["第一章 计算机基础", "1 KB 等于多少字节？", "C", "1 KB = 2^10 字节 = 1024 字节。",
     "100", "1000", "1024", "2048"],
    ["第一章 计算机基础", "下列属于输入设备的有（ ）。", "ABD", "显示器和打印机是输出设备。",
     "键盘", "鼠标", "显示器", "扫描仪", "打印机"],
    ["第一章 计算机基础", "下列属于操作系统的有（ ）。", "ACD", "Word 是文字处理软件。",
     "Linux", "Word", "Windows", "macOS"],
    ["第一章 计算机基础", "CPU 是计算机的核心部件。", "对", ""],
    ["第一章 计算机基础", "内存中的数据在断电后不会丢失。", "错", "内存（RAM）断电后数据丢失。"],
    ["第一章 计算机基础", "简述冯·诺依曼结构计算机的五大组成部分。", "运算器、控制器、存储器、输入设备和输出设备。", ""],
    ["第二章 网络基础", "HTTP 协议默认使用的端口号是（ ）。", "A", "HTTPS 默认使用 443。",
     "80", "21", "25", "443"],
    ["第二章 网络基础", "下列属于私有 IP 地址段的有（ ）。", "ABC", "",
     "10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "8.8.8.0/24"],
    ["第二章 网络基础", "IPv4 地址的长度为 32 位。", "正确", "“正确”与“对”一样算作正确。"],
    ["第二章 网络基础", "交换机工作在网络层。", "×", "普通交换机工作在数据链路层。"],
    ["第二章 网络基础", "DNS 的作用是什么？", "把域名解析为 IP 地址。", ""],
]

# The same four kinds of question with all options in column E, cut at "|".
SEPARATOR = "|"
SEPARATED = [
    ["第三章 常识", "中国的首都是（ ）。", "A", "", "北京|上海|广州|深圳"],
    ["第三章 常识", "下列属于哺乳动物的有（ ）。", "AC", "", "鲸|鲨鱼|蝙蝠|企鹅"],
    ["第三章 常识", "水在标准大气压下的沸点是 100 ℃。", "对", ""],
    ["第三章 常识", "一年有几个季节？", "四个：春、夏、秋、冬。", ""],
]

FIXED_TIME = datetime.datetime(2024, 1, 1)


def write_xlsx(path, rows, separator=""):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "题库"
    ws.append(HEADER + ["", separator])
    for row in rows:
        ws.append(row)
    ws.column_dimensions["B"].width = 48
    wb.properties.created = wb.properties.modified = FIXED_TIME
    wb.save(path)


def write_xls(path, rows):
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("题库")
    for r, row in enumerate([HEADER] + rows):
        for c, value in enumerate(row):
            ws.write(r, c, value)
    ws.col(1).width = 48 * 256
    wb.save(path)


write_xlsx(os.path.join(HERE, "sample.xlsx"), QUESTIONS)
write_xls(os.path.join(HERE, "sample.xls"), QUESTIONS)
write_xlsx(os.path.join(HERE, "sample-separator.xlsx"), SEPARATED, SEPARATOR)
